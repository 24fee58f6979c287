#pragma once
// A query on one collection: equality filters (dotted fields reach into maps), orders and a
// limit. Each method returns a new query; answered by the server only.

#include <string>
#include <utility>

#include "Platform/Backend/DocumentTypes.h"
#include "Scripts/Common/FirebaseWrappers/FieldValue.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

class Query {
public:
    explicit Query(std::string collectionPath) { _request.Collection = std::move(collectionPath); }

    Query WhereEqualTo(const std::string& field, const FieldValue& value) const;
    Query OrderBy(const std::string& field) const;
    Query OrderByDescending(const std::string& field) const;
    Query Limit(int count) const;

    const Platform::Backend::DocumentQuery& Request() const { return _request; }

private:
    Platform::Backend::DocumentQuery _request;
};

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
