#pragma once
// A date and time on the device's clock, as the news screen remembers when it last opened by
// itself. Written as "yyyy-MM-dd HH:mm:ss" and read back the same way; the smallest value is the
// first second of year 1.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace Whitmoor::Scripts::Common::Shell {

struct LocalDateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    static LocalDateTime MinValue() { return {}; }
    static LocalDateTime Now();
    std::string ToText() const;
    static std::optional<LocalDateTime> Parse(std::string_view text);

    friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

}  // namespace Whitmoor::Scripts::Common::Shell
