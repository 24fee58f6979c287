/*
 * Orders two JSON values by ranking their kinds first and looking inside them only when the kinds
 * match. Compare drives it: numbers go to CompareNumbers, while lists and maps come back to
 * Compare for their elements. Maps pass through SortedEntries first, because Json keeps insertion
 * order and two equal maps may hold their keys in different order. No state is kept between calls.
 */
#include "Server/Store/JsonOrder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace Whitmoor::Server::Store {

namespace {

int TypeRank(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return 0;
        case Json::value_t::boolean:
            return 1;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return 2;
        case Json::value_t::string:
            return 3;
        case Json::value_t::array:
            return 4;
        case Json::value_t::object:
            return 5;
        default:
            return 6;
    }
}

// Compares instead of subtracting, since the sizes and 64-bit unsigned values passed here would
// wrap below zero.
template <typename T>
int Sign(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNumbers(const Json& a, const Json& b) {
    if (a.is_number_float() || b.is_number_float()) {
        return Sign(a.get<double>(), b.get<double>());
    }
    // Both integers: an unsigned value above the signed range is larger than any signed one.
    const bool aUnsigned = a.is_number_unsigned();
    const bool bUnsigned = b.is_number_unsigned();
    if (aUnsigned && bUnsigned) {
        return Sign(a.get<std::uint64_t>(), b.get<std::uint64_t>());
    }
    if (!aUnsigned && !bUnsigned) {
        return Sign(a.get<std::int64_t>(), b.get<std::int64_t>());
    }
    // Exactly one side is signed from here on. A negative one must be settled before the cast: 5
    // against -1 would otherwise become 5 against 18446744073709551615 and come out smaller.
    if (aUnsigned) {
        const std::int64_t other = b.get<std::int64_t>();
        return other < 0 ? 1 : Sign(a.get<std::uint64_t>(), static_cast<std::uint64_t>(other));
    }
    const std::int64_t own = a.get<std::int64_t>();
    return own < 0 ? -1 : Sign(static_cast<std::uint64_t>(own), b.get<std::uint64_t>());
}

// The pointers lead into map, so the result is usable only while map lives unchanged; no key or
// value is copied.
std::vector<std::pair<const std::string*, const Json*>> SortedEntries(const Json& map) {
    std::vector<std::pair<const std::string*, const Json*>> entries;
    entries.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it) {
        entries.emplace_back(&it.key(), &it.value());
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& x, const auto& y) { return *x.first < *y.first; });
    return entries;
}

}  // namespace

int JsonOrder::Compare(const Json& a, const Json& b) {
    const int rankA = TypeRank(a);
    const int rankB = TypeRank(b);
    if (rankA != rankB) {
        return Sign(rankA, rankB);
    }
    switch (rankA) {
        case 1:
            return Sign(a.get<bool>(), b.get<bool>());
        case 2:
            return CompareNumbers(a, b);
        case 3: {
            const int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
            return Sign(c, 0);
        }
        case 4: {
            const std::size_t common = std::min(a.size(), b.size());
            for (std::size_t i = 0; i < common; ++i) {
                if (const int c = Compare(a[i], b[i]); c != 0) {
                    return c;
                }
            }
            // [1, 2] against [1, 2, 0] shows no difference in the two common elements, so the
            // shorter list sorts first.
            return Sign(a.size(), b.size());
        }
        case 5: {
            const auto entriesA = SortedEntries(a);
            const auto entriesB = SortedEntries(b);
            const std::size_t common = std::min(entriesA.size(), entriesB.size());
            for (std::size_t i = 0; i < common; ++i) {
                // Key before value, pair by pair: {"a": 1, "b": 9} sorts before {"a": 1, "c": 0}
                // because "b" is less than "c"; the 9 and the 0 are not compared.
                if (const int c = Sign(entriesA[i].first->compare(*entriesB[i].first), 0); c != 0) {
                    return c;
                }
                if (const int c = Compare(*entriesA[i].second, *entriesB[i].second); c != 0) {
                    return c;
                }
            }
            return Sign(entriesA.size(), entriesB.size());
        }
        // Two nulls end here and are equal.
        default:
            return 0;
    }
}

}  // namespace Whitmoor::Server::Store
