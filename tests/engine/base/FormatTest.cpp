// Seconds as the status bar and the results file show them, each rounded its own way, with the
// separator given.
#include "engine/base/Format.h"

#include <gtest/gtest.h>

namespace {

struct TimeCase {
    int ms;
    const char* status; // from the whole milliseconds
    const char* report; // from the stored single-precision value
};
constexpr TimeCase kTimes[] = { { 0, "0.0", "0.0" }, { 49, "0.0", "0.0" }, { 50, "0.1", "0.1" }, { 250, "0.3", "0.3" },
    { 350, "0.4", "0.3" }, { 1249, "1.2", "1.2" }, { 1250, "1.3", "1.3" }, { 2050, "2.1", "2.0" },
    { 75'000, "75.0", "75.0" }, { 12'345'678, "12345.7", "12345.7" }, { 86'399'999, "86400.0", "86400.0" } };

TEST(FormatTest, StatusAndReportRoundTheSameTimeTheirOwnWay)
{
    for (const TimeCase& c : kTimes) {
        EXPECT_EQ(FormatTenthsFromMs(c.ms, "."), c.status) << c.ms;
        EXPECT_EQ(FormatSeconds(static_cast<float>(c.ms / 1000.0), "."), c.report) << c.ms;
    }
}

TEST(FormatTest, SeparatorAndSign)
{
    EXPECT_EQ(FormatSeconds(2.5f, ","), "2,5");
    EXPECT_EQ(FormatTenthsFromMs(1250, "٫"), "1٫3");
    EXPECT_EQ(FormatSeconds(-1.25f, "."), "-1.3");
    EXPECT_EQ(FormatSeconds(-0.04f, "."), "0.0");
    EXPECT_EQ(FormatTenthsFromMs(-1250, "."), "-1.3");
    EXPECT_EQ(FormatSeconds(0.0001f, "."), "0.0");
    EXPECT_EQ(FormatSeconds(0.05f, "."), "0.1");
}

} // namespace
