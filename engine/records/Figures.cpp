/*
 * Turns the answers of runs into totals, medians, a cell per fact and the texts that show them.
 * Times are whole tenths of a second, and the median is kept doubled so that it stays whole too.
 * Summarise comes first, because its median is what StateOf measures slowness against, both in
 * FactCells and in PractiseFacts.
 */
#include "engine/records/Figures.h"

#include "engine/base/Format.h"

#include <algorithm>
#include <set>

namespace {

// The times of every answer of the runs.
std::vector<std::int32_t> AllTimes(const std::vector<const RunRecord*>& runs)
{
    std::vector<std::int32_t> times;
    for (const RunRecord* run : runs) {
        for (const RecordedAnswer& a : run->answers)
            times.push_back(a.tenths);
    }
    return times;
}

} // namespace

RunSummary Summarise(const std::vector<const RunRecord*>& runs)
{
    RunSummary s;
    // A copy, which the search for the median may reorder without touching the runs.
    std::vector<std::int32_t> times = AllTimes(runs);
    for (const RunRecord* run : runs) {
        for (const RecordedAnswer& a : run->answers) {
            ++s.answered;
            s.firstTry += a.firstTry ? 1 : 0;
            s.totalTenths += a.tenths;
        }
    }
    if (!times.empty()) {
        const std::size_t half = times.size() / 2;
        // Puts the upper middle time in its place with none larger before it, without a full sort.
        // For an even number the other middle is then the largest of the front part: 12 and 15
        // tenths give 27, twice 13.5.
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(half), times.end());
        const std::int64_t upper = times[half];
        if (times.size() % 2 == 1) {
            s.medianTenthsX2 = 2 * upper;
        } else {
            const std::int64_t lower
                = *std::max_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(half));
            s.medianTenthsX2 = lower + upper;
        }
    }
    return s;
}

std::string PercentText(const RunSummary& s)
{
    if (s.answered == 0)
        return "-";
    // Rounds to the nearest whole, halves up, in whole numbers: 7 of 8 is (1400 + 8) / 16 = 88. So
    // 199 of 200 shows as 100%.
    return std::to_string((200 * static_cast<std::int64_t>(s.firstTry) + s.answered) / (2 * s.answered)) + "%";
}

std::string MedianText(const RunSummary& s, const std::string& separator)
{
    if (s.answered == 0)
        return "-";
    // Half a tenth is 50 ms, so a doubled median of 27 is 1350 ms.
    return FormatTenthsFromMs(s.medianTenthsX2 * 50, separator);
}

std::string TotalText(const RunSummary& s, const std::string& separator)
{
    return FormatTenthsFromMs(s.totalTenths * 100, separator);
}

// A wrong first try counts as missed however quick it was. With a median of 15 tenths, passed as
// 30, a right answer in 30 is still fast and one in 31 is slow.
AnswerState StateOf(const RecordedAnswer& answer, std::int64_t medianTenthsX2)
{
    if (!answer.firstTry)
        return AnswerState::Missed;
    // Slow: more than twice the median, which is medianTenthsX2 tenths.
    return answer.tenths > medianTenthsX2 ? AnswerState::Slow : AnswerState::Fast;
}

std::map<Fact, FactCell> FactCells(const std::vector<const RunRecord*>& runs, std::int64_t medianTenthsX2)
{
    // The facts of a first-grade drill are counted in a table, which a school's history of millions
    // of answers goes through many times faster than the map; the rare larger one goes to the map.
    constexpr std::int32_t kSide = 21;
    // One block of rows for plus, then one for minus: 13-9 is at (21 + 13) * 21 + 9 = 723.
    std::vector<FactCell> table(2 * kSide * kSide);
    std::map<Fact, FactCell> cells;
    for (const RunRecord* run : runs) {
        for (const RecordedAnswer& a : run->answers) {
            const Fact& f = a.fact;
            const bool small
                = (f.op == '+' || f.op == '-') && f.left >= 0 && f.left < kSide && f.right >= 0 && f.right < kSide;
            FactCell& cell = small ? table[((f.op == '-' ? kSide : 0) + f.left) * kSide + f.right] : cells[f];
            const AnswerState state = StateOf(a, medianTenthsX2);
            ++cell.asked;
            cell.slow += state == AnswerState::Slow ? 1 : 0;
            cell.missed += state == AnswerState::Missed ? 1 : 0;
            cell.totalTenths += a.tenths;
            cell.longestTenths = std::max(cell.longestTenths, a.tenths);
            // Keeps the gravest state met, so one miss outlasts later fast answers; this rests on
            // the order of AnswerState's values.
            cell.state = std::max(cell.state, state);
        }
    }
    // Turns an index back into its fact: 723 is past the 441 of plus, 723 / 21 % 21 is 13 and 723
    // % 21 is 9. No cell is there already, since the loop above sends small facts to the table
    // alone.
    for (std::int32_t i = 0; i < 2 * kSide * kSide; ++i) {
        if (table[i].asked > 0)
            cells.emplace(Fact { i < kSide * kSide ? '+' : '-', i / kSide % kSide, i % kSide }, table[i]);
    }
    return cells;
}

std::vector<Fact> PractiseFacts(const std::vector<const RunRecord*>& runs)
{
    const std::int64_t median = Summarise(runs).medianTenthsX2;
    std::vector<Fact> facts;
    std::set<Fact> seen;
    for (const RunRecord* run : OldestFirst(runs)) {
        for (const RecordedAnswer& a : run->answers) {
            // The state is tested first, so a fast answer does not mark its fact as seen and a
            // later slow one still adds it. Facts come in the order they first went wrong or slow.
            if (StateOf(a, median) != AnswerState::Fast && seen.insert(a.fact).second)
                facts.push_back(a.fact);
        }
    }
    return facts;
}
