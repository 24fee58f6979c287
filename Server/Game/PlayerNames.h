#pragma once
// The naming rule for display names: trimmed of surrounding white space, 1 to 16 UTF-16 code
// units (what the client's name field counts), no control or invisible formatting characters.
#include <optional>
#include <string>

namespace Whitmoor::Server::Game {

class PlayerNames {
public:
    static constexpr std::size_t MaxLength = 16;

    // The trimmed name, or throws ApiError(InvalidArgument) saying what is wrong.
    static std::string Normalize(const std::string& name);
    // "Detective" followed by four digits.
    static std::string MakeDefault(int fourDigits);
};

}  // namespace Whitmoor::Server::Game
