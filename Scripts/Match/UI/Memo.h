#pragma once
// What the local player has noted about another player on that player's view.

namespace Whitmoor::Scripts::Match::UI {

enum class Memo { Uncertain = 0, Detective = 1, Jack = 2, Maniac = 3 };

// Uncertain -> Detective -> Jack -> Maniac -> Uncertain.
constexpr Memo NextMemo(Memo memo) {
    return static_cast<Memo>((static_cast<int>(memo) + 1) % 4);
}

}  // namespace Whitmoor::Scripts::Match::UI
