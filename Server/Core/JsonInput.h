#pragma once
// Parses client JSON with a bounded nesting depth, failing with INVALID_ARGUMENT: ill-formed
// UTF-8, a NUL byte anywhere, anything after the value and numbers out of range included.
#include <string_view>

#include <nlohmann/json.hpp>

#include "Server/Core/Limits.h"

namespace Whitmoor::Server::Core {

using Json = nlohmann::ordered_json;

class JsonInput {
public:
    // Throws ApiError(InvalidArgument) on malformed text or nesting deeper than maxDepth; the
    // message quotes nothing of the text.
    static Json Parse(std::string_view text, int maxDepth = Limits::MaxJsonDepth);
    // Deepest nesting of arrays and objects in text, counted without parsing (strings skipped).
    static int NestingDepth(std::string_view text);
};

}  // namespace Whitmoor::Server::Core
