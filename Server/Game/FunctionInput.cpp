/*
 * Turns the untyped data of a function call into checked values, throwing at the first mismatch.
 * The constructor settles that the data is an object, so each typed read can find its field
 * through Member and then test type and range.
 */
#include "Server/Game/FunctionInput.h"

#include <fmt/format.h>

#include <cstdint>
#include <limits>

#include "Server/Core/ApiError.h"

namespace Whitmoor::Server::Game {

using Core::ApiError;
using Core::ErrorStatus;

// Keeps a reference, not a copy, so data must outlive this object.
FunctionInput::FunctionInput(const nlohmann::ordered_json& data) : _data(data) {
    if (!_data.is_object()) {
        throw ApiError(ErrorStatus::InvalidArgument, "The function's data must be an object");
    }
}

const nlohmann::ordered_json& FunctionInput::Member(const char* key) const {
    const auto it = _data.find(key);
    // An explicit null counts as missing, so it never reaches the type checks.
    if (it == _data.end() || it->is_null()) {
        throw ApiError(ErrorStatus::InvalidArgument, fmt::format("\"{}\" is required", key));
    }
    return *it;
}

int FunctionInput::Int(const char* key, int min, int max) const {
    const auto& value = Member(key);
    // Unsigned values past int64 cannot be in range; get<int64_t> would wrap them.
    const bool representable =
        value.is_number_integer() &&
        !(value.is_number_unsigned() &&
          value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    // A value such as 5.0 is a float to the JSON library and is refused. The range is tested in 64
    // bits, so 4294967297 fails instead of narrowing to 1.
    if (representable) {
        const auto number = value.get<std::int64_t>();
        if (number >= min && number <= max) {
            return static_cast<int>(number);
        }
    }
    throw ApiError(ErrorStatus::InvalidArgument,
                   fmt::format("\"{}\" must be an integer from {} to {}", key, min, max));
}

bool FunctionInput::Bool(const char* key) const {
    const auto& value = Member(key);
    if (!value.is_boolean()) {
        throw ApiError(ErrorStatus::InvalidArgument, fmt::format("\"{}\" must be true or false", key));
    }
    return value.get<bool>();
}

std::string FunctionInput::Text(const char* key, std::size_t maxLength) const {
    const auto& value = Member(key);
    // The type test must come first, since get_ref throws on a non-string.
    if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
        value.get_ref<const std::string&>().size() > maxLength) {
        throw ApiError(ErrorStatus::InvalidArgument,
                       fmt::format("\"{}\" must be a text of 1 to {} characters", key, maxLength));
    }
    return value.get<std::string>();
}

}  // namespace Whitmoor::Server::Game
