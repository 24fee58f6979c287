#pragma once
// The address of one document: a collection path (maybe slash-separated, to a sub-collection)
// and a document id. Plain data.

#include <string>
#include <utility>

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class DocumentReference {
public:
    DocumentReference(std::string collectionPath, std::string id)
        : _collectionPath(std::move(collectionPath)), _id(std::move(id)) {}

    const std::string& CollectionPath() const { return _collectionPath; }
    const std::string& Id() const { return _id; }
    std::string Path() const { return _collectionPath + "/" + _id; }
    // An id must be one path segment, or it would address another document.
    bool IsValid() const {
        return !_collectionPath.empty() && !_id.empty() && _id.find('/') == std::string::npos;
    }

    friend bool operator==(const DocumentReference&, const DocumentReference&) = default;

private:
    std::string _collectionPath;
    std::string _id;
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
