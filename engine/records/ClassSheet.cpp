/*
 * Works out a class's figures over a period, then the texts and the shared drill drawn from them.
 * SheetOf walks the pupils and has FiguresOf figure a row from each one's runs, or copies the row
 * from an earlier sheet when its period and runs are unchanged. ClassFactCells then gathers the
 * rows' facts across pupils, and ClassPractiseFacts ranks what it gathered. Nothing is kept
 * between calls: the caller hands the earlier sheet back in.
 */
#include "engine/records/ClassSheet.h"
#include "engine/records/Figures.h"
#include "engine/records/Period.h"

#include <algorithm>
#include <cmath>

namespace {

// A period without a last day is open-ended, so no run comes after it.
bool AfterPeriod(const Period& period, const LocalDateTime& when) { return period.last && DayOf(when) > *period.last; }

// Pools the answers, so a long run weighs more than a short one: 9 right of 10 and 0 of 30 give
// 22.5, not 45. The runs must hold at least one answer between them, since their number is the
// divisor.
double FirstTryPercent(const std::vector<const RunRecord*>& runs)
{
    std::int64_t answered = 0;
    std::int64_t firstTry = 0;
    for (const RunRecord* run : runs) {
        answered += static_cast<std::int64_t>(run->answers.size());
        firstTry += std::count_if(
            run->answers.begin(), run->answers.end(), [](const RecordedAnswer& a) { return a.firstTry; });
    }
    return 100.0 * static_cast<double>(firstTry) / static_cast<double>(answered);
}

} // namespace

PupilFigures FiguresOf(const std::vector<RunPtr>& newestFirst, const Period& period)
{
    PupilFigures figures;
    std::vector<const RunRecord*> counted; // newest first
    for (const RunPtr& run : newestFirst) {
        // Set before the period's start is tested and before the run is sorted by kind, so a run
        // older than the period, or one that cannot be read, still gives the date.
        if (!figures.lastRun && !AfterPeriod(period, run->when))
            figures.lastRun = run->when;
        if (!period.Holds(run->when))
            continue;
        // Each run falls in one group only. One being written is tested first, as it may carry an
        // error too and must not be told as unreadable.
        if (run->beingWritten)
            ++figures.beingWritten;
        else if (!run->error.empty())
            ++figures.unreadable;
        else if (!Counts(*run))
            ++figures.unanswered;
        else
            counted.push_back(run.get());
    }
    figures.runs = static_cast<std::int32_t>(counted.size());
    figures.summary = Summarise(counted);
    // Needs the summary above: slow is judged by the pupil's median over these same runs.
    figures.facts = FactCells(counted, figures.summary.medianTenthsX2);

    const std::vector<const RunRecord*> answered(counted.rbegin(), counted.rend()); // oldest first
    if (answered.size() >= 2) {
        // Five runs give a half of 2: the first two against the last two, with the third in
        // neither.
        const auto half = static_cast<std::ptrdiff_t>(answered.size() / 2);
        const std::vector<const RunRecord*> earlier(answered.begin(), answered.begin() + half);
        const std::vector<const RunRecord*> later(answered.end() - half, answered.end());
        figures.trendPoints = static_cast<std::int32_t>(std::lround(FirstTryPercent(later) - FirstTryPercent(earlier)));
    }

    for (const auto& [fact, cell] : figures.facts) {
        if (cell.missed > 0)
            figures.mostMissed.emplace_back(fact, cell.missed);
    }
    // Stable: among facts missed as often, the facts' own order.
    std::stable_sort(figures.mostMissed.begin(), figures.mostMissed.end(),
        [](const auto& a, const auto& b) { return a.second > b.second; });
    if (figures.mostMissed.size() > kMostMissedShown)
        figures.mostMissed.resize(kMostMissedShown);
    return figures;
}

std::optional<ClassSheet> SheetOf(std::shared_ptr<const ClassRecords> records, const Period& period,
    const ClassSheet* earlier, const RecordsProgress& progress)
{
    // Stays empty without an earlier sheet of the same period. Every lookup below then misses,
    // which is also what keeps a null `earlier` from being followed.
    std::map<std::pair<std::string, bool>, std::size_t> before;
    if (earlier != nullptr && earlier->period == period) {
        for (std::size_t i = 0; i < earlier->records->pupils.size(); ++i) {
            const PupilRecords& pupil = earlier->records->pupils[i];
            before.emplace(std::pair(pupil.name, pupil.listed), i);
        }
    }
    // `records` is empty after this move, so the pupils are reached through the sheet.
    ClassSheet sheet { std::move(records), period, {} };
    const std::vector<PupilRecords>& pupils = sheet.records->pupils;
    sheet.rows.reserve(pupils.size());
    for (std::size_t i = 0; i < pupils.size(); ++i) {
        // Asked at pupils 0, 16, 32 and so on; a false answer cancels.
        if (progress && i % 16 == 0 && !progress(i, pupils.size()))
            return std::nullopt;
        const auto found = before.find(std::pair(pupils[i].name, pupils[i].listed));
        // The rows of a sheet stand in its pupils' order, so the index found for the pupil is also
        // that of the row.
        if (found != before.end() && earlier->records->pupils[found->second].runs == pupils[i].runs)
            sheet.rows.push_back(earlier->rows[found->second]);
        else
            sheet.rows.push_back(FiguresOf(pupils[i].runs, period));
    }
    // Tells the full count at the end, and can still cancel.
    if (progress && !progress(pupils.size(), pupils.size()))
        return std::nullopt;
    return sheet;
}

std::string TrendText(const std::optional<std::int32_t>& points)
{
    if (!points)
        return "-";
    // 5 gives "↑ +5", 4 gives "→ +4" and -5 gives "↓ -5"; the minus comes from the number itself,
    // and 0 has no sign.
    const std::string arrow = *points >= kSteadyPoints ? "↑" : *points <= -kSteadyPoints ? "↓" : "→";
    return arrow + " " + (*points > 0 ? "+" : "") + std::to_string(*points);
}

std::string MostMissedText(const PupilFigures& figures)
{
    std::string text;
    for (const auto& [fact, missed] : figures.mostMissed)
        text += (text.empty() ? "" : " ") + FactText(fact);
    return text;
}

std::string FiguresNote(const PupilFigures& figures)
{
    std::string note;
    const auto add = [&note](const char* what, std::int32_t count) {
        if (count > 0)
            note += (note.empty() ? "" : "、") + std::string(what) + " " + std::to_string(count);
    };
    add("読めない記録", figures.unreadable);
    add("書き込み中", figures.beingWritten);
    add("答える前に終わった記録", figures.unanswered);
    return note;
}

std::map<Fact, ClassFactCell> ClassFactCells(const std::vector<NamedFigures>& pupils)
{
    std::map<Fact, ClassFactCell> cells;
    for (const NamedFigures& pupil : pupils) {
        for (const auto& [fact, own] : pupil.figures->facts) {
            ClassFactCell& cell = cells[fact];
            // A pupil's facts hold each fact once, so this counts pupils, not answers. The state
            // is the one kept for all the pupil's answers to the fact, so a name goes into one
            // list at most.
            ++cell.asked;
            if (own.state == AnswerState::Missed)
                cell.missed.push_back(*pupil.name);
            else if (own.state == AnswerState::Slow)
                cell.slow.push_back(*pupil.name);
        }
    }
    return cells;
}

std::vector<Fact> ClassPractiseFacts(const std::map<Fact, ClassFactCell>& cells)
{
    // Points into `cells`, which must not change while the ranking is in use.
    std::vector<std::pair<Fact, const ClassFactCell*>> ranked;
    for (const auto& [fact, cell] : cells) {
        if (cell.Count() > 0)
            ranked.emplace_back(fact, &cell);
    }
    // Two wrong and three slow (5, 2) come before one wrong and four slow (5, 1), but after six
    // slow (6, 0). Equal pairs keep the map's order, as the sort is stable.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return std::pair(a.second->Count(), a.second->missed.size())
            > std::pair(b.second->Count(), b.second->missed.size());
    });
    std::vector<Fact> facts;
    for (std::size_t i = 0; i < ranked.size() && i < kClassDrillFacts; ++i)
        facts.push_back(ranked[i].first);
    return facts;
}
