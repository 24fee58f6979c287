#pragma once
// The answer of a checked move: legal, or illegal with the reason a person can read. The rules, the
// command line and the server all ask the same check, so they refuse a move for the same reason.
// A plain value; any thread.
#include <string>
#include <utility>

namespace Whitmoor::Scripts::Match::Entities {

class [[nodiscard]] MoveResult {
public:
    static MoveResult Legal() { return MoveResult(std::string()); }
    static MoveResult Illegal(std::string reason) { return MoveResult(std::move(reason)); }

    bool IsLegal() const { return _reason.empty(); }
    explicit operator bool() const { return IsLegal(); }
    // Why the move is illegal; empty when it is legal.
    const std::string& Reason() const { return _reason; }

private:
    explicit MoveResult(std::string reason) : _reason(std::move(reason)) {}

    std::string _reason;
};

}  // namespace Whitmoor::Scripts::Match::Entities
