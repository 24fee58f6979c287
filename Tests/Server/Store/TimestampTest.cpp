/*
 * Checks that timestamps convert between microseconds since 1970 and one exact text form, and that
 * the commit clock keeps rising whatever the wall clock does.
 */
#include <gtest/gtest.h>

#include "Server/Store/CommitClock.h"
#include "Server/Store/Timestamp.h"

namespace Whitmoor::Server::Store {
namespace {

TEST(Timestamp, FormatsAndParsesRfc3339UtcWithMicroseconds) {
    // The digit separator splits seconds from microseconds. The value -1 must borrow from the
    // second before 1970, and the 2000 date is a leap day.
    const std::vector<std::pair<TimestampMicros, const char*>> cases = {
        {0, "1970-01-01T00:00:00.000000Z"},
        {1, "1970-01-01T00:00:00.000001Z"},
        {-1, "1969-12-31T23:59:59.999999Z"},
        {951782400'000000, "2000-02-29T00:00:00.000000Z"},
        {1748779199'123456, "2025-06-01T11:59:59.123456Z"},
        {4102444799'999999, "2099-12-31T23:59:59.999999Z"},
    };
    for (const auto& [micros, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatTimestamp(micros), text);
        EXPECT_EQ(ParseTimestamp(text), micros);
    }
}

TEST(Timestamp, RefusesOtherForms) {
    for (const char* text :
         {"", "2025-06-01T11:59:59Z", "2025-06-01T11:59:59.123Z", "2025-06-01 11:59:59.123456Z",
          "2025-06-01T11:59:59.123456+00:00", "2025-02-29T00:00:00.000000Z", "2025-13-01T00:00:00.000000Z",
          "2025-06-01T24:00:00.000000Z", "2025-06-01T11:59:5x.123456Z"}) {
        SCOPED_TRACE(text);
        // Each text breaks one rule, such as a missing fraction, a space for the T, or 29 February
        // in a year without one.
        EXPECT_FALSE(ParseTimestamp(text).has_value());
    }
}

TEST(CommitClock, NeverRepeatsOrGoesBack) {
    TimestampMicros now = 1000;
    // The clock reads a local variable, so the test can move wall time at will.
    CommitClock clock([&] { return now; });
    EXPECT_EQ(clock.Next(), 1000);
    EXPECT_EQ(clock.Next(), 1001) << "same wall time, later commit";
    now = 500;
    EXPECT_EQ(clock.Next(), 1002) << "the wall clock stepped back";
    // Observing 5000 raises the floor, so the next time is 5001 although the wall clock still says
    // 500.
    clock.Observe(5000);
    EXPECT_EQ(clock.Next(), 5001) << "a later time found on disk";
    now = 9000;
    EXPECT_EQ(clock.Next(), 9000);
}

}  // namespace
}  // namespace Whitmoor::Server::Store
