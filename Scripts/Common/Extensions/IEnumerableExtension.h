#pragma once
// WithIndex: walks a range yielding (element, zero-based index) pairs in order, for loops that
// need both without a hand-kept counter.
#include <cstddef>
#include <iterator>
#include <ranges>
#include <utility>

namespace Tessel::Scripts::Common::Extensions {

// A view over a range that pairs each element with its index. Holds a reference to an lvalue
// range, or owns a range passed as an rvalue so that temporaries stay alive through the loop.
template <std::ranges::input_range Range>
class IndexedRange {
public:
    using BaseIterator = std::ranges::iterator_t<std::remove_reference_t<Range>>;
    using BaseSentinel = std::ranges::sentinel_t<std::remove_reference_t<Range>>;
    using Reference = std::ranges::range_reference_t<std::remove_reference_t<Range>>;

    struct Sentinel {
        BaseSentinel End{};
    };

    class Iterator {
    public:
        using value_type = std::pair<Reference, std::size_t>;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        explicit Iterator(BaseIterator current) : _current(std::move(current)) {}

        value_type operator*() const { return {*_current, _index}; }
        Iterator& operator++() {
            ++_current;
            ++_index;
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const Iterator& it, const Sentinel& end) { return it._current == end.End; }

    private:
        BaseIterator _current{};
        std::size_t _index = 0;
    };

    explicit IndexedRange(Range&& range) : _range(std::forward<Range>(range)) {}

    Iterator begin() { return Iterator(std::ranges::begin(_range)); }
    Sentinel end() { return Sentinel{std::ranges::end(_range)}; }

private:
    Range _range;
};

// Lvalue ranges are referenced, rvalues moved in.
template <std::ranges::input_range Range>
IndexedRange<Range> WithIndex(Range&& range) {
    return IndexedRange<Range>(std::forward<Range>(range));
}

}  // namespace Tessel::Scripts::Common::Extensions

namespace Whitmoor::Scripts::Common::Extensions {

using Tessel::Scripts::Common::Extensions::WithIndex;

}  // namespace Whitmoor::Scripts::Common::Extensions
