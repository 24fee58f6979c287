#pragma once
// A small map that keeps entries in the order they were first put in. Records rely on that order
// (who is found first, the order of seats and tokens). Lookups are linear: a match has at most six
// players, and a flat vector clones faster than any node-based map.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Whitmoor::Scripts::Common {

template <class Key, class Value>
class OrderedMap {
public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }
    void reserve(std::size_t n) { _entries.reserve(n); }

    iterator find(const Key& key) {
        return std::find_if(_entries.begin(), _entries.end(), [&](const value_type& e) { return e.first == key; });
    }
    const_iterator find(const Key& key) const {
        return std::find_if(_entries.begin(), _entries.end(), [&](const value_type& e) { return e.first == key; });
    }
    bool contains(const Key& key) const { return find(key) != end(); }

    Value& at(const Key& key) {
        auto it = find(key);
        if (it == end()) {
            throw std::out_of_range("key not found");
        }
        return it->second;
    }
    const Value& at(const Key& key) const { return const_cast<OrderedMap*>(this)->at(key); }

    // Inserts a default value at the end when the key is new.
    Value& operator[](const Key& key) {
        auto it = find(key);
        if (it != end()) {
            return it->second;
        }
        _entries.emplace_back(key, Value{});
        return _entries.back().second;
    }

    // Replacing an existing key keeps its place in the order.
    void insert_or_assign(const Key& key, Value value) {
        auto it = find(key);
        if (it != end()) {
            it->second = std::move(value);
        } else {
            _entries.emplace_back(key, std::move(value));
        }
    }

    bool erase(const Key& key) {
        auto it = find(key);
        if (it == end()) {
            return false;
        }
        _entries.erase(it);
        return true;
    }

    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<value_type> _entries;
};

}  // namespace Whitmoor::Scripts::Common
