/*
 * Builds queries by value: each method copies the whole query, changes the copy and returns it, so
 * one partly built query can be kept and extended in several ways without them affecting each
 * other.
 */
#include "Scripts/Common/FirebaseWrappers/Query.h"

namespace Whitmoor::Scripts::Common::FirebaseWrappers {

Query Query::WhereEqualTo(const std::string& field, const FieldValue& value) const {
    Query next = *this;
    next._request.Where.push_back(Platform::Backend::QueryFilter{field, value.ToJson()});
    return next;
}

Query Query::OrderBy(const std::string& field) const {
    Query next = *this;
    next._request.OrderBy.push_back(Platform::Backend::QueryOrder{field, false});
    return next;
}

Query Query::OrderByDescending(const std::string& field) const {
    Query next = *this;
    next._request.OrderBy.push_back(Platform::Backend::QueryOrder{field, true});
    return next;
}

Query Query::Limit(int count) const {
    Query next = *this;
    // A later limit replaces an earlier one, while filters and orders pile up in call order.
    next._request.Limit = count;
    return next;
}

}  // namespace Whitmoor::Scripts::Common::FirebaseWrappers
