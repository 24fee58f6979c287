#pragma once
// Size and shape limits of client input; one place so the API and its tests agree.
#include <cstddef>

namespace Whitmoor::Server::Core {

struct Limits {
    static constexpr std::size_t MaxBodyBytes = 2 * 1024 * 1024;
    // Bodies up to this size are held to neither the body budget nor the parse budget.
    static constexpr std::size_t SmallBodyBytes = 64 * 1024;
    static constexpr std::size_t MaxDocumentBytes = 1024 * 1024;
    static constexpr int MaxJsonDepth = 32;
    static constexpr std::size_t MaxSegmentLength = 128;
    static constexpr int MaxQueryLimit = 1000;
    static constexpr std::size_t MaxQueryClauses = 16;
    static constexpr std::size_t MaxUpdateKeys = 500;
};

}  // namespace Whitmoor::Server::Core
