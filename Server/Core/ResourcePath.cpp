/*
 * Turns slash-separated text into a checked path. Document and Collection both split the text,
 * checking each segment, and then test whether the segment count is even or odd. The private
 * constructor joins the segments again, so the stored text and the list agree. Child and
 * CollectionPath step one level down and up.
 */
#include "Server/Core/ResourcePath.h"

#include <fmt/format.h>

#include "Server/Core/ApiError.h"
#include "Server/Core/Limits.h"

namespace Whitmoor::Server::Core {

// Dots are outside the accepted set, so "." and ".." are refused as well as empty segments.
bool ResourcePath::IsValidSegment(std::string_view segment) {
    if (segment.empty() || segment.size() > Limits::MaxSegmentLength) {
        return false;
    }
    for (char c : segment) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> ResourcePath::Split(std::string_view text) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = text.find('/', start);
        std::string_view segment =
            text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Empty text and a leading, trailing or doubled slash each yield an empty segment, which
        // is refused here: "a//b" fails at its second segment.
        if (!IsValidSegment(segment)) {
            throw ApiError(ErrorStatus::InvalidArgument,
                           "Invalid path: each segment must be 1 to 128 characters of A-Z, a-z, 0-9, _ or -");
        }
        segments.emplace_back(segment);
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return segments;
}

ResourcePath::ResourcePath(std::vector<std::string> segments) : _segments(std::move(segments)) {
    for (std::size_t i = 0; i < _segments.size(); ++i) {
        if (i > 0) {
            _text.push_back('/');
        }
        _text += _segments[i];
    }
}

ResourcePath ResourcePath::Document(std::string_view text) {
    auto segments = Split(text);
    if (segments.size() % 2 != 0) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       fmt::format("Invalid document path: a document path has an even number of segments"));
    }
    return ResourcePath(std::move(segments));
}

ResourcePath ResourcePath::Collection(std::string_view text) {
    auto segments = Split(text);
    if (segments.size() % 2 != 1) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       "Invalid collection path: a collection path has an odd number of segments");
    }
    return ResourcePath(std::move(segments));
}

std::string ResourcePath::CollectionPath() const {
    if (!IsDocument()) {
        return _text;
    }
    // The extra 1 is the slash: for "a/b/c/d", 7 - 1 - 1 leaves the 5 characters of "a/b/c".
    return _text.substr(0, _text.size() - _segments.back().size() - 1);
}

ResourcePath ResourcePath::Child(const std::string& id) const {
    // The id has to be checked here because the constructor checks nothing. A document is refused
    // as parent, since the result would be a collection path.
    if (IsDocument() || !IsValidSegment(id)) {
        throw ApiError(ErrorStatus::InvalidArgument, "Invalid document id");
    }
    auto segments = _segments;
    segments.push_back(id);
    return ResourcePath(std::move(segments));
}

}  // namespace Whitmoor::Server::Core
