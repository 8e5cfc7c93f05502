/*
 * Turns saved results files back into runs, sums them up, and makes new problem files from them or
 * from a plan. ReadRecords keeps a run whose file fails, with the reason in its `error`; the
 * functions that sum up take pointers to runs, which the caller must keep alive. The doubled
 * median of Summarise is the yardstick by which StateOf tells slow answers from fast ones, for
 * FactCells and PractiseFacts alike. A list of facts, mixed by ShuffleFacts or not, ends as text
 * through WriteProblemFile.
 */
#include "engine/Records.h"

#include "engine/FileIo.h"
#include "engine/Format.h"
#include "engine/Platform.h"

#include <algorithm>
#include <dirent.h>
#include <set>
#include <tuple>

namespace {

// A results file holds at most 500 rows of a few bytes; anything far larger is not one.
constexpr std::size_t kLargestResults = 1u << 20;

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

// The order in which the runs were made: by the date and time of the name, then by _N.
bool Earlier(const RunRecord& a, const RunRecord& b)
{
    return std::tie(a.when.year, a.when.month, a.when.day, a.when.hour, a.when.minute, a.when.second, a.suffix)
        < std::tie(b.when.year, b.when.month, b.when.day, b.when.hour, b.when.minute, b.when.second, b.suffix);
}

std::vector<const RunRecord*> OldestFirst(std::vector<const RunRecord*> runs)
{
    std::stable_sort(runs.begin(), runs.end(), [](const RunRecord* a, const RunRecord* b) { return Earlier(*a, *b); });
    return runs;
}

// Reads a whole small regular file into `bytes`; the reason in plain Japanese when it cannot.
std::optional<std::string> ReadSmallFile(const std::string& path, std::string& bytes)
{
    InputFile file(path, kLargestResults);
    try {
        if (file.GetState() == InputFile::State::Open) {
            bytes = file.ReadAll();
            return std::nullopt;
        }
    } catch (const IoError&) {
    }
    // A failed read throws after InputFile has noted its reason, so the swallowed exception loses
    // nothing: the text comes from `file`.
    return UnreadableText(file);
}

} // namespace

// Returns nullopt only when `progress` returns false; a folder that cannot be opened gives an
// empty list.
std::optional<std::vector<RunRecord>> ReadRecords(const std::string& folder, const RecordsProgress& progress)
{
    std::vector<RunRecord> runs;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (const auto parsed = ParseResultsName(entry->d_name)) {
                RunRecord run;
                run.name = entry->d_name;
                run.when = parsed->first;
                run.suffix = parsed->second;
                runs.push_back(std::move(run));
            }
        }
        ::closedir(dir);
    }
    std::vector<RunRecord>& newestFirst = runs;
    std::sort(
        newestFirst.begin(), newestFirst.end(), [](const RunRecord& a, const RunRecord& b) { return Earlier(b, a); });

    std::string bytes;
    const std::string base = folder.ends_with('/') ? folder : folder + "/";
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        // Asks before files 0, 256, 512 and so on; with 600 runs the calls say 0, 256, 512 and,
        // after the loop, 600.
        if (progress && i % 256 == 0 && !progress(i, newestFirst.size()))
            return std::nullopt;
        RunRecord& run = newestFirst[i];
        if (auto error = ReadSmallFile(base + run.name, bytes))
            run.error = std::move(*error);
        else if (auto bad = ParseResults(bytes, run.answers))
            run.error = std::move(*bad);
    }
    if (progress && !progress(newestFirst.size(), newestFirst.size()))
        return std::nullopt;
    return newestFirst;
}

// The median stays doubled so that it is a whole number: times 12, 15, 20, 31 give 15 + 20 = 35
// (17.5 tenths), and 12, 15, 20 give 2 × 15 = 30.
RunSummary Summarise(const std::vector<const RunRecord*>& runs)
{
    RunSummary s;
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
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(half), times.end());
        const std::int64_t upper = times[half];
        if (times.size() % 2 == 1) {
            s.medianTenthsX2 = 2 * upper;
        } else {
            // nth_element leaves the smaller values before `half` unsorted, so the lower middle
            // one is the greatest of them.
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
    // Rounds to the nearest whole percent, halves up: 2 of 3 gives 403 / 6 = 67, 1 of 8 gives 208
    // / 16 = 13.
    return std::to_string((200 * static_cast<std::int64_t>(s.firstTry) + s.answered) / (2 * s.answered)) + "%";
}

std::string MedianText(const RunSummary& s, const std::string& separator)
{
    if (s.answered == 0)
        return "-";
    return FormatTenthsFromMs(s.medianTenthsX2 * 50, separator);
}

std::string TotalText(const RunSummary& s, const std::string& separator)
{
    return FormatTenthsFromMs(s.totalTenths * 100, separator);
}

// A miss counts as Missed however quick it was. With a doubled median of 35, 35 tenths is still
// Fast and 36 is Slow.
AnswerState StateOf(const RecordedAnswer& answer, std::int64_t medianTenthsX2)
{
    if (!answer.firstTry)
        return AnswerState::Missed;
    // Slow: more than twice the median, which is medianTenthsX2 tenths.
    return answer.tenths > medianTenthsX2 ? AnswerState::Slow : AnswerState::Fast;
}

std::map<Fact, FactCell> FactCells(const std::vector<const RunRecord*>& runs, std::int64_t medianTenthsX2)
{
    std::map<Fact, FactCell> cells;
    for (const RunRecord* run : runs) {
        for (const RecordedAnswer& a : run->answers) {
            FactCell& cell = cells[a.fact];
            const AnswerState state = StateOf(a, medianTenthsX2);
            ++cell.asked;
            cell.slow += state == AnswerState::Slow ? 1 : 0;
            cell.missed += state == AnswerState::Missed ? 1 : 0;
            cell.totalTenths += a.tenths;
            cell.longestTenths = std::max(cell.longestTenths, a.tenths);
            // Keeps the greatest state by the order of AnswerState's enumerators; reordering them
            // changes what a cell holds.
            cell.state = std::max(cell.state, state);
        }
    }
    return cells;
}

// Lists each fact missed or slow at least once, in the order this first happened from the oldest
// run on; the median covers all the runs given.
std::vector<Fact> PractiseFacts(const std::vector<const RunRecord*>& runs)
{
    const std::int64_t median = Summarise(runs).medianTenthsX2;
    std::vector<Fact> facts;
    std::set<Fact> seen;
    for (const RunRecord* run : OldestFirst(runs)) {
        for (const RecordedAnswer& a : run->answers) {
            if (StateOf(a, median) != AnswerState::Fast && seen.insert(a.fact).second)
                facts.push_back(a.fact);
        }
    }
    return facts;
}

std::vector<Fact> MakeDrill(const DrillPlan& plan)
{
    std::vector<Fact> facts;
    // With low 0, high 2, both signs and no zeros, `low` becomes 1 and the facts are 1+1, 1+2,
    // 2+1, 2+2 and 2-1; 1-1 falls out because its answer is 0.
    const std::int32_t low = plan.withoutZero ? std::max(plan.low, 1) : plan.low;
    const std::int32_t smallestAnswer = plan.withoutZero ? 1 : 0;
    for (const char op : { '+', '-' }) {
        if ((op == '+' && !plan.addition) || (op == '-' && !plan.subtraction))
            continue;
        for (std::int32_t left = low; left <= plan.high; ++left) {
            for (std::int32_t right = low; right <= plan.high; ++right) {
                const std::int32_t result = op == '+' ? left + right : left - right;
                // The cap of 10 holds whatever the plan says, since the number keys stop at 10.
                if (result >= smallestAnswer && result <= std::min(plan.largestAnswer, 10))
                    facts.push_back({ op, left, right });
            }
        }
    }
    return facts;
}

void ShuffleFacts(std::vector<Fact>& facts)
{
    for (std::size_t i = facts.size(); i > 1; --i)
        std::swap(facts[i - 1], facts[System().Draw(static_cast<std::uint32_t>(i))]);
}

std::string ProblemFileBytes(const std::vector<Fact>& facts)
{
    std::string bytes;
    for (const Fact& f : facts)
        bytes += std::to_string(f.left) + "," + f.op + "," + std::to_string(f.right) + "\r\n";
    return bytes;
}

// A non-empty `folder` must end with a slash, as it is joined on directly. The name is only looked
// up, not reserved.
std::string DatedFileName(const std::string& folder, const std::string& stem, const LocalDateTime& when)
{
    const std::string date = ResultsStamp(when).substr(0, 8); // the date without the time
    return FreeName(folder + stem + date, ".csv");
}

// Without `replace`, a name already held raises IoError and the file there stays; with it, the old
// file gives way only once the new one is written and synced.
void WriteProblemFile(const std::string& path, const std::vector<Fact>& facts, bool replace)
{
    const std::string bytes = ProblemFileBytes(facts);
    const auto write = [&bytes](OutputFile& file) { file.Write(bytes); };
    if (replace)
        ReplaceFile(path, write);
    else
        CreateNewFile(path, write);
}
