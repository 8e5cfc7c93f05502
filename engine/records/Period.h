#pragma once

#include "engine/base/Platform.h"
#include "engine/records/Records.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The days a teacher looks at: this week, this month, every run, or days chosen.

// A day of the calendar.
struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const Day&) const = default;
};
Day DayOf(const LocalDateTime& when);
// The days from one day to another (negative when `to` comes first), and the day so many days on.
std::int32_t DaysBetween(Day from, Day to);
Day AddDays(Day day, std::int32_t days);

// The days the figures are taken over, both ends included: from midnight at the start of the first
// to midnight at the end of the last. No end: no bound on that side.
struct Period {
    std::optional<Day> first;
    std::optional<Day> last;
    bool Holds(const LocalDateTime& when) const;
    bool operator==(const Period&) const = default;
};

enum class PeriodKind : std::uint8_t { ThisWeek, ThisMonth, All, Range };
// The period of a kind on the day of `now`: this week from Monday to Sunday (a school week and its
// weekend), this calendar month, every run, or the days from `from` to `to` (in either order).
Period PeriodOf(PeriodKind kind, const LocalDateTime& now, Day from = {}, Day to = {});

// The runs of newestFirst in the period, newest first.
std::vector<RunPtr> RunsInPeriod(const std::vector<RunPtr>& newestFirst, const Period& period);

// Days from the first to the last, both included.
struct DaySpan {
    Day first;
    Day last;
    bool operator==(const DaySpan&) const = default;
};
// The days of runs given newest first, from the oldest's to the newest's; nothing for no run.
std::optional<DaySpan> DaysOfRuns(const std::vector<RunPtr>& newestFirst);
// Both spans together; either may be nothing.
std::optional<DaySpan> Joined(const std::optional<DaySpan>& a, const std::optional<DaySpan>& b);
// The days a period covers where the runs looked at fall on `runs`: its own ends, an end it leaves
// open at the runs' first or last day; nothing where it leaves an end open and there is no run.
std::optional<DaySpan> SpanOf(const Period& period, const std::optional<DaySpan>& runs);

// "2024/03/09".
std::string DayText(const Day& day);
