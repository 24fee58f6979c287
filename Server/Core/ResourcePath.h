#pragma once
// A validated document or collection path: segments of 1 to 128 characters of [A-Za-z0-9_-],
// alternating collection and document ids.
#include <string>
#include <string_view>
#include <vector>

namespace Whitmoor::Server::Core {

class ResourcePath {
public:
    // Throw ApiError(InvalidArgument) unless text is a path of the asked kind.
    static ResourcePath Document(std::string_view text);
    static ResourcePath Collection(std::string_view text);
    static bool IsValidSegment(std::string_view segment);

    bool IsDocument() const { return _segments.size() % 2 == 0; }
    const std::vector<std::string>& Segments() const { return _segments; }
    const std::string& Text() const { return _text; }
    // The document's collection ("a/b/c" for "a/b/c/d"); for a collection, itself.
    std::string CollectionPath() const;
    // The last segment: the document id, or the collection id.
    const std::string& Id() const { return _segments.back(); }
    // A document of this collection.
    ResourcePath Child(const std::string& id) const;

private:
    ResourcePath(std::vector<std::string> segments);
    static std::vector<std::string> Split(std::string_view text);
    std::vector<std::string> _segments;
    std::string _text;
};

}  // namespace Whitmoor::Server::Core
