/*
 * Converts between microseconds since the Unix epoch and a fixed-width UTC text, and reads the
 * system clock in the same unit. Formatting splits the count into a calendar date and a time of
 * day; parsing checks the shape first, then the digits, then the ranges, and puts the parts
 * together again.
 */
#include "Server/Store/Timestamp.h"

#include <chrono>
#include <cstdio>

namespace Whitmoor::Server::Store {

namespace {

using namespace std::chrono;

// Does no bounds check: the caller has already made sure of the length. Signs and spaces are
// refused, and the six digits read at most fit an int.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

std::string FormatTimestamp(TimestampMicros micros) {
    const sys_time<microseconds> time{microseconds{micros}};
    // floor rather than a truncating cast keeps the time of day positive before 1970: -1 becomes
    // 1969-12-31T23:59:59.999999Z.
    const sys_days days = floor<std::chrono::days>(time);
    const year_month_day date{days};
    const hh_mm_ss<microseconds> clock{time - days};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()),
                  static_cast<long long>(clock.subseconds().count()));
    return text;
}

std::optional<TimestampMicros> ParseTimestamp(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS.ffffffZ
    if (text.size() != 27 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != '.' || text[26] != 'Z') {
        return std::nullopt;
    }
    int yearValue = 0, monthValue = 0, dayValue = 0, hour = 0, minute = 0, second = 0, fraction = 0;
    if (!ReadDigits(text, 0, 4, yearValue) || !ReadDigits(text, 5, 2, monthValue) ||
        !ReadDigits(text, 8, 2, dayValue) || !ReadDigits(text, 11, 2, hour) ||
        !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second) ||
        !ReadDigits(text, 20, 6, fraction)) {
        return std::nullopt;
    }
    const year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                              day{static_cast<unsigned>(dayValue)}};
    // ok() knows month lengths and leap years, so February 30 is refused here. A leap second
    // written as 60 is refused too.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const auto time =
        sys_days{date} + hours{hour} + minutes{minute} + seconds{second} + microseconds{fraction};
    // The sum takes the finest unit in it, so this counts microseconds:
    // 1970-01-01T00:00:01.500000Z gives 1500000.
    return time.time_since_epoch().count();
}

// Wall-clock time, which can step backwards when the system clock is set.
TimestampMicros SystemNowMicros() {
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace Whitmoor::Server::Store
