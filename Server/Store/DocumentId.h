#pragma once
// New document ids for Add: 20 characters of [A-Za-z0-9] from the system's random source, so ids
// cannot be guessed from earlier ones.
#include <cstddef>
#include <string>

namespace Whitmoor::Server::Store {

struct DocumentId {
    static constexpr std::size_t Length = 20;

    static std::string New();
};

}  // namespace Whitmoor::Server::Store
