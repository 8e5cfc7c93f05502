// The days a teacher looks at: this week, this month, every run, or days chosen, with their edges at
// midnight.
#include "engine/records/Period.h"

#include "engine/formats/ResultsFile.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// An absent day becomes "-", so a period with no edge can stand in the table as text like the
// others, and a failed comparison prints two readable dates.
std::string DayText(const std::optional<Day>& day)
{
    if (!day)
        return "-";
    // Ten characters and the terminating zero fit for a four-digit year, and snprintf cuts a
    // longer text instead of writing past the end.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day->year, day->month, day->day);
    return text;
}

// Only the Range rows fill in from and to. The expected first and last are in the form DayText
// gives, "-" where the period has no edge.
struct PeriodCase {
    const char* name;
    PeriodKind kind;
    LocalDateTime now;
    Day from, to;
    const char* first;
    const char* last;
};

// Weeks run from Monday to Sunday: 1 January 2025 is a Wednesday, so its week starts two days
// back, on 30 December 2024. A backwards range must come out with its days swapped.
const PeriodCase kPeriods[] = {
    { "this week, on a Wednesday", PeriodKind::ThisWeek, { 2024, 3, 13, 10, 0, 0 }, {}, {}, "2024-03-11",
        "2024-03-17" },
    { "this week, on its Monday", PeriodKind::ThisWeek, { 2024, 3, 11, 0, 0, 0 }, {}, {}, "2024-03-11", "2024-03-17" },
    { "this week, on its Sunday", PeriodKind::ThisWeek, { 2024, 3, 17, 23, 59, 59 }, {}, {}, "2024-03-11",
        "2024-03-17" },
    { "this week, across the year's end", PeriodKind::ThisWeek, { 2025, 1, 1, 8, 0, 0 }, {}, {}, "2024-12-30",
        "2025-01-05" },
    { "this month, to its own last day", PeriodKind::ThisMonth, { 2024, 2, 29, 10, 0, 0 }, {}, {}, "2024-02-01",
        "2024-02-29" },
    { "this month, of a common year", PeriodKind::ThisMonth, { 2023, 2, 1, 10, 0, 0 }, {}, {}, "2023-02-01",
        "2023-02-28" },
    { "this month, of 30 days", PeriodKind::ThisMonth, { 2024, 4, 30, 10, 0, 0 }, {}, {}, "2024-04-01", "2024-04-30" },
    { "all", PeriodKind::All, { 2024, 3, 13, 10, 0, 0 }, {}, {}, "-", "-" },
    { "a range", PeriodKind::Range, { 2024, 3, 13, 10, 0, 0 }, { 2024, 3, 3 }, { 2024, 3, 5 }, "2024-03-03",
        "2024-03-05" },
    { "a range given backwards", PeriodKind::Range, { 2024, 3, 13, 10, 0, 0 }, { 2024, 3, 5 }, { 2024, 3, 3 },
        "2024-03-03", "2024-03-05" },
};

TEST(PeriodTest, TheDaysOfEachPeriod)
{
    for (const PeriodCase& c : kPeriods) {
        SCOPED_TRACE(c.name);
        const Period period = PeriodOf(c.kind, c.now, c.from, c.to);
        // DayText returns a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(DayText(period.first), c.first);
        EXPECT_EQ(DayText(period.last), c.last);
    }
}

// The edges are at midnight: the first second of the first day is in, the last second before it out.
struct EdgeCase {
    LocalDateTime when;
    bool in;
};

TEST(PeriodTest, EdgesAtMidnight)
{
    const Period week = PeriodOf(PeriodKind::ThisWeek, { 2024, 3, 13, 10, 0, 0 });
    // The first element names EdgeCase because the loop takes the list's type from it; the bare
    // braces after it have none of their own.
    for (const EdgeCase& c : { EdgeCase { { 2024, 3, 10, 23, 59, 59 }, false }, { { 2024, 3, 11, 0, 0, 0 }, true },
             { { 2024, 3, 17, 23, 59, 59 }, true }, { { 2024, 3, 18, 0, 0, 0 }, false } }) {
        SCOPED_TRACE(ResultsStamp(c.when));
        EXPECT_EQ(week.Holds(c.when), c.in);
    }
    // 2024 is a leap year, so the last second before March falls on 29 February.
    const Period month = PeriodOf(PeriodKind::ThisMonth, { 2024, 3, 13, 10, 0, 0 });
    for (const EdgeCase& c : { EdgeCase { { 2024, 2, 29, 23, 59, 59 }, false }, { { 2024, 3, 1, 0, 0, 0 }, true },
             { { 2024, 3, 31, 23, 59, 59 }, true }, { { 2024, 4, 1, 0, 0, 0 }, false } }) {
        SCOPED_TRACE(ResultsStamp(c.when));
        EXPECT_EQ(month.Holds(c.when), c.in);
    }
    // Given backwards and with an empty now: the days held are still 3 to 5 March, the last one up
    // to 23:59:59.
    const Period range = PeriodOf(PeriodKind::Range, {}, { 2024, 3, 5 }, { 2024, 3, 3 });
    for (const EdgeCase& c : { EdgeCase { { 2024, 3, 2, 23, 59, 59 }, false }, { { 2024, 3, 3, 0, 0, 0 }, true },
             { { 2024, 3, 5, 23, 59, 59 }, true }, { { 2024, 3, 6, 0, 0, 0 }, false } }) {
        SCOPED_TRACE(ResultsStamp(c.when));
        EXPECT_EQ(range.Holds(c.when), c.in);
    }
    // With neither edge set, even a moment decades before the other cases is held.
    EXPECT_TRUE(PeriodOf(PeriodKind::All, {}).Holds({ 1999, 1, 1, 0, 0, 0 }));
}

} // namespace
