#pragma once
// A collection, the base of queries, and the maker of its documents' addresses.

#include <string>
#include <utility>

#include "Scripts/Common/FirebaseWrappers/DocumentReference.h"
#include "Scripts/Common/FirebaseWrappers/Query.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class CollectionReference : public Query {
public:
    explicit CollectionReference(std::string path) : Query(path), _path(std::move(path)) {}

    const std::string& Path() const { return _path; }
    DocumentReference Document(const std::string& id) const { return DocumentReference(_path, id); }

private:
    std::string _path;
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
