#pragma once
// A child record that copies of its parent share (as Clone requires of MostVotedPlayer and each
// player's ResultDetail), compared by content, so the records holding one can use defaulted
// equality. Otherwise a std::shared_ptr; null means absent. Same threading as its parent record.
#include <cstddef>
#include <memory>
#include <utility>

namespace Whitmoor::Scripts::Match::Entities {

template <class T>
class SharedRecord : public std::shared_ptr<T> {
public:
    using std::shared_ptr<T>::shared_ptr;
    SharedRecord() = default;
    SharedRecord(std::shared_ptr<T> pointer) : std::shared_ptr<T>(std::move(pointer)) {}

    // Both absent, or both present with equal contents.
    friend bool operator==(const SharedRecord& a, const SharedRecord& b) {
        return a.get() == b.get() || (a && b && *a == *b);
    }
    friend bool operator==(const SharedRecord& a, std::nullptr_t) { return !a; }
};

}  // namespace Whitmoor::Scripts::Match::Entities
