/*
 * Converts between clock time points and timestamp text by way of a whole number of microseconds
 * since the clock's epoch.
 */
#include "Server/Game/GameTime.h"

#include "Server/Store/Timestamp.h"

namespace Whitmoor::Server::Game {

std::string GameTime::Format(TimePoint time) {
    // Anything finer than a microsecond is cut off, not rounded.
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    return Store::FormatTimestamp(micros);
}

std::optional<TimePoint> GameTime::Parse(const nlohmann::ordered_json& value) {
    // Must come first, since get_ref throws on a non-string.
    if (!value.is_string()) {
        return std::nullopt;
    }
    const auto micros = Store::ParseTimestamp(value.get_ref<const std::string&>());
    if (!micros) {
        return std::nullopt;
    }
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::microseconds(*micros)));
}

}  // namespace Whitmoor::Server::Game
