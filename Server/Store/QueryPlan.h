#pragma once
// What a query means, decided in one place so both stores answer alike: equality filters on
// dotted fields (a missing field matches nothing, not even null), orders by dotted fields
// (documents missing an order field are left out; ties go by document id), then the limit.
// Without an order, documents come by id. Stores may narrow candidates in SQL first, but every
// answer goes through Finish.
#include <optional>
#include <string>
#include <vector>

#include "Server/Store/FieldPath.h"
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

class QueryPlan {
public:
    struct Filter {
        FieldPath Field;
        Json Value;
    };
    struct Order {
        FieldPath Field;
        bool Descending = false;
    };

    // Throws StoreError(InvalidArgument) for a bad collection path, field path, value or limit.
    static QueryPlan Parse(const Query& query);

    const std::string& Collection() const { return _collection; }
    const std::vector<Filter>& Filters() const { return _filters; }

    bool Matches(const Json& data) const;

    // Filters, orders and limits candidates: documents of the collection, in any order, a
    // superset of the answer.
    std::vector<StoredDocument> Finish(std::vector<StoredDocument> candidates) const;

private:
    std::string _collection;
    std::vector<Filter> _filters;
    std::vector<Order> _orders;
    std::optional<int> _limit;
};

}  // namespace Whitmoor::Server::Store
