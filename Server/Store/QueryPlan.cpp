/*
 * Turns a query into a checked plan and applies that plan to candidate documents in memory. Parse
 * validates each part up front, so Matches and Finish can run without checking the plan again.
 * Finish drops what does not qualify, sorts the rest and cuts to the limit, in that order.
 */
#include "Server/Store/QueryPlan.h"

#include <algorithm>

#include "Server/Store/DocumentLimits.h"
#include "Server/Store/DocumentPath.h"
#include "Server/Store/JsonOrder.h"

namespace Whitmoor::Server::Store {

QueryPlan QueryPlan::Parse(const Query& query) {
    DocumentPath::CheckCollection(query.Collection);
    QueryPlan plan;
    plan._collection = query.Collection;
    for (const auto& filter : query.Where) {
        auto field = FieldPath::Parse(filter.Field);
        DocumentLimits::CheckValue(filter.Value, DocumentLimits::MaxNestingDepth, query.Collection);
        plan._filters.push_back({std::move(field), filter.Value});
    }
    for (const auto& order : query.OrderBy) {
        plan._orders.push_back({FieldPath::Parse(order.Field), order.Descending});
    }
    if (query.Limit && *query.Limit < 0) {
        throw StoreError(StoreErrorCode::InvalidArgument, "query limit must not be negative");
    }
    plan._limit = query.Limit;
    return plan;
}

bool QueryPlan::Matches(const Json& data) const {
    return std::all_of(_filters.begin(), _filters.end(), [&](const Filter& filter) {
        const Json* value = filter.Field.Find(data);
        // The null test comes first because a missing field has no value to compare. With no
        // filters, all_of is true and every document matches.
        return value != nullptr && JsonOrder::Equal(*value, filter.Value);
    });
}

std::vector<StoredDocument> QueryPlan::Finish(std::vector<StoredDocument> candidates) const {
    std::vector<StoredDocument> kept;
    kept.reserve(candidates.size());
    for (auto& document : candidates) {
        // Must run before the sort, whose comparator dereferences Find for each order field
        // without a null check.
        const bool ordered = std::all_of(_orders.begin(), _orders.end(), [&](const Order& order) {
            return order.Field.Find(document.Data) != nullptr;
        });
        if (document.Exists && ordered && Matches(document.Data)) {
            kept.push_back(std::move(document));
        }
    }
    std::sort(kept.begin(), kept.end(), [&](const StoredDocument& a, const StoredDocument& b) {
        // The first order field that differs decides, and later ones only break ties. The path
        // comes last, ascending even when the orders descend, which makes the result independent
        // of candidate order.
        for (const auto& order : _orders) {
            const int c = JsonOrder::Compare(*order.Field.Find(a.Data), *order.Field.Find(b.Data));
            if (c != 0) {
                return order.Descending ? c > 0 : c < 0;
            }
        }
        return a.Path < b.Path;
    });
    // Parse has refused negative limits, which this cast would turn into huge ones. A limit of 0
    // gives an empty answer.
    if (_limit && kept.size() > static_cast<std::size_t>(*_limit)) {
        kept.resize(static_cast<std::size_t>(*_limit));
    }
    return kept;
}

}  // namespace Whitmoor::Server::Store
