#pragma once
// One total order over JSON values, for query equality and ordering: null < booleans < numbers
// < texts < lists < maps. Numbers compare by value (1 equals 1.0), texts by UTF-8 bytes (code
// point order), lists element by element, maps by their entries sorted by key, so two maps that
// differ only in key order are equal.
#include "Server/Store/IDocumentStore.h"

namespace Whitmoor::Server::Store {

struct JsonOrder {
    // Negative, zero or positive as a sorts before, with or after b.
    static int Compare(const Json& a, const Json& b);

    static bool Equal(const Json& a, const Json& b) { return Compare(a, b) == 0; }
};

}  // namespace Whitmoor::Server::Store
