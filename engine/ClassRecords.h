#pragma once

#include "engine/Records.h"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The class at a glance: the runs of every pupil of a class folder, a row of figures for each over
// a period of days, and what the pupils chosen together missed or were slow on.

// The runs of one pupil: the folder of the class list's name, or a folder of results that has no
// name in the list (a pupil taken off it, a name written another way), never left out.
struct PupilRecords {
    std::string name; // the name in the list, or the folder's name
    bool listed = true;
    std::vector<RunPtr> runs; // newest first
};

struct ClassRecords {
    // The pupils of the class list in its order (with or without runs), then the folders that hold
    // results files without a name in the list, by their names.
    std::vector<PupilRecords> pupils;
    // Why the class list could not be read, or "".
    std::string listError;
};

// Reads the class list and the results files of every pupil's folder, with progress over all the
// files together; nothing when cancelled. A name in the list finds its folder as a Windows share
// does where no folder has its very name (ASCII letters without regard to case).
std::optional<ClassRecords> ReadClassRecords(
    const std::string& classFolder, const RecordsProgress& progress = {}, RecordsCache* cache = nullptr);

// A day of the calendar.
struct Day {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const Day&) const = default;
};
Day DayOf(const LocalDateTime& when);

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

// A pupil's runs in the period, newest first, those that cannot be counted included.
std::vector<const RunRecord*> RunsIn(const std::vector<RunPtr>& newestFirst, const Period& period);

// A pupil's row.
struct PupilFigures {
    std::int32_t runs = 0; // the runs in the period that count
    std::int32_t unreadable = 0; // files in the period that cannot be counted
    std::int32_t beingWritten = 0; // files in the period still being written
    RunSummary summary; // over every answer of the runs that count
    // The latest run up to the period's end, whatever it holds: when the pupil last practised.
    std::optional<LocalDateTime> lastRun;
    // The first-try percent of the later half of the period's runs with answers less that of the
    // earlier half, in whole points (the middle run of an odd number left out); nothing with fewer
    // than two such runs.
    std::optional<std::int32_t> trendPoints;
    // The facts answered wrong most often in the period, most first (at most kMostMissedShown), each
    // with the number of its wrong answers.
    std::vector<std::pair<Fact, std::int32_t>> mostMissed;
    // Every fact asked in the period, slow measured against the pupil's own median.
    std::map<Fact, FactCell> facts;
};
inline constexpr std::size_t kMostMissedShown = 3;
PupilFigures FiguresOf(const std::vector<RunPtr>& newestFirst, const Period& period);

// The rows of a class over a period, as the window shows them.
struct ClassSheet {
    std::shared_ptr<const ClassRecords> records;
    Period period;
    std::vector<PupilFigures> rows; // a row for each of the records' pupils
};
// The rows over the period, with progress over the pupils; nothing when cancelled. A row of
// `earlier` is taken again where the period is the same and its pupil has the very same runs: after
// a read again, only the pupils with runs new or changed are figured again.
std::optional<ClassSheet> SheetOf(std::shared_ptr<const ClassRecords> records, const Period& period,
    const ClassSheet* earlier = nullptr, const RecordsProgress& progress = {});

// A change smaller than this many points shows as steady.
inline constexpr std::int32_t kSteadyPoints = 5;
// "↑ +12", "↓ -8", "→ +3", "→ 0": an arrow and a sign, readable without colour; "-" without a trend.
std::string TrendText(const std::optional<std::int32_t>& points);
// "7+5 8+6 13-9", most missed first.
std::string MostMissedText(const PupilFigures& figures);

// What the pupils chosen together did with one fact.
struct ClassFactCell {
    std::int32_t asked = 0; // the pupils who were asked it
    std::vector<std::string> missed; // those who answered it wrong at least once
    std::vector<std::string> slow; // those who were slow on it at least once and never wrong
    std::int32_t Count() const { return static_cast<std::int32_t>(missed.size() + slow.size()); }
};
struct NamedFigures {
    const std::string* name;
    const PupilFigures* figures;
};
// Every fact any of the pupils was asked, the names in the pupils' order.
std::map<Fact, ClassFactCell> ClassFactCells(const std::vector<NamedFigures>& pupils);

// The facts most of the pupils missed or were slow on, most pupils first (then more of them wrong,
// then the facts' order), at most kClassDrillFacts: a drill for the whole class, short enough for
// one sitting.
inline constexpr std::size_t kClassDrillFacts = 20;
std::vector<Fact> ClassPractiseFacts(const std::map<Fact, ClassFactCell>& cells);
