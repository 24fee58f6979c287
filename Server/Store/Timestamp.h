#pragma once
// The one text form of every stored time: RFC 3339 in UTC with microseconds, "2025-06-01T12:00:00.000000Z".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Whitmoor::Server::Store {

// Microseconds since the Unix epoch.
using TimestampMicros = std::int64_t;

std::string FormatTimestamp(TimestampMicros micros);

// Accepts exactly the form FormatTimestamp writes; nullopt for anything else.
std::optional<TimestampMicros> ParseTimestamp(std::string_view text);

TimestampMicros SystemNowMicros();

}  // namespace Whitmoor::Server::Store
