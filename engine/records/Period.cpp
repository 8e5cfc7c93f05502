/*
 * Does calendar arithmetic by turning a Day into a std::chrono day count and back, which takes
 * care of month lengths and leap years. Comparisons stay on Day itself, whose fields are declared
 * year, month, day and so compare in date order. PeriodOf sets bounds, Period::Holds tests a run's
 * time against them, and the span functions turn periods and runs into closed ranges for showing.
 * The functions taking runs newest first rely on that order and do not sort.
 */
#include "engine/records/Period.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Needs a real date: chrono leaves the count unspecified for a month outside 1 to 12, such as the
// 0 of a default Day.
std::chrono::sys_days DaysOf(const Day& d)
{
    using namespace std::chrono;
    return sys_days { year { d.year } / month { static_cast<unsigned>(d.month) }
        / day { static_cast<unsigned>(d.day) } };
}

Day DayAt(std::chrono::sys_days days)
{
    const std::chrono::year_month_day ymd { days };
    return { static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
        static_cast<int>(static_cast<unsigned>(ymd.day())) };
}

} // namespace

Day DayOf(const LocalDateTime& when) { return { when.year, when.month, when.day }; }

std::int32_t DaysBetween(Day from, Day to) { return static_cast<std::int32_t>((DaysOf(to) - DaysOf(from)).count()); }

Day AddDays(Day day, std::int32_t days) { return DayAt(DaysOf(day) + std::chrono::days { days }); }

bool Period::Holds(const LocalDateTime& when) const
{
    const Day day = DayOf(when);
    return (!first || day >= *first) && (!last || day <= *last);
}

Period PeriodOf(PeriodKind kind, const LocalDateTime& now, Day from, Day to)
{
    const Day today = DayOf(now);
    switch (kind) {
    case PeriodKind::ThisWeek: {
        const std::chrono::sys_days days = DaysOf(today);
        // Days since Monday: c_encoding counts from Sunday.
        const std::chrono::days sinceMonday { (std::chrono::weekday { days }.c_encoding() + 6) % 7 };
        // A Sunday encodes as 0 and gives (0 + 6) % 7 = 6 days back, a Monday gives 0, so Sunday
        // closes the week.
        return { DayAt(days - sinceMonday), DayAt(days - sinceMonday + std::chrono::days { 6 }) };
    }
    case PeriodKind::ThisMonth: {
        // The month's own last day: a page, a sheet and a date field show it.
        using namespace std::chrono;
        const year_month_day_last end { year { today.year } / month { static_cast<unsigned>(today.month) } / last };
        return { Day { today.year, today.month, 1 },
            Day { today.year, today.month, static_cast<int>(static_cast<unsigned>(end.day())) } };
    }
    case PeriodKind::All:
        return {};
    case PeriodKind::Range:
        return { std::min(from, to), std::max(from, to) };
    }
    return {};
}

std::vector<RunPtr> RunsInPeriod(const std::vector<RunPtr>& newestFirst, const Period& period)
{
    std::vector<RunPtr> runs;
    for (const RunPtr& run : newestFirst) {
        if (period.Holds(run->when))
            runs.push_back(run);
    }
    return runs;
}

std::optional<DaySpan> DaysOfRuns(const std::vector<RunPtr>& newestFirst)
{
    if (newestFirst.empty())
        return std::nullopt;
    return DaySpan { DayOf(newestFirst.back()->when), DayOf(newestFirst.front()->when) };
}

std::optional<DaySpan> Joined(const std::optional<DaySpan>& a, const std::optional<DaySpan>& b)
{
    // With one side empty the other is returned as it is, and with both empty, nothing.
    if (!a || !b)
        return a ? a : b;
    return DaySpan { std::min(a->first, b->first), std::max(a->last, b->last) };
}

std::optional<DaySpan> SpanOf(const Period& period, const std::optional<DaySpan>& runs)
{
    // This check is what lets the next step read `runs` for an open end. A period from 3/1 with no
    // last day, over runs from 2/10 to 3/20, gives 3/1 to 3/20.
    if ((!period.first || !period.last) && !runs)
        return std::nullopt;
    return DaySpan { period.first ? *period.first : runs->first, period.last ? *period.last : runs->last };
}

std::string DayText(const Day& day)
{
    // Ten characters and the terminator fit for a four-digit year; snprintf cuts anything longer
    // to the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", day.year, day.month, day.day);
    return text;
}
