#pragma once

#include "engine/records/ClassRecords.h"
#include "engine/records/Figures.h"
#include "engine/records/Period.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The class at a glance: a row of figures for each pupil over a period of days, and what the pupils
// chosen together missed or were slow on.

// A pupil's row.
struct PupilFigures {
    std::int32_t runs = 0; // the runs in the period that count
    std::int32_t unreadable = 0; // files in the period that cannot be counted
    std::int32_t beingWritten = 0; // files in the period still being written
    std::int32_t unanswered = 0; // runs in the period stopped before their first answer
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
// The pupil's files of the period that count in no figure: "読めない記録 1、書き込み中 2"; empty for none.
std::string FiguresNote(const PupilFigures& figures);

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
