#include "engine/Records.h"

#include "engine/Cp932.h"
#include "engine/FileIo.h"
#include "engine/Format.h"
#include "engine/Platform.h"
#include "engine/Results.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace {

// The results file's header and marks as they stand on disk (code page 932).
const std::string& Header()
{
    static const std::string header = Utf8ToCp932("回数,問題,答え,結果,時間").value();
    return header;
}
constexpr std::string_view kCircle = "\x81\x9B"; // ○
constexpr std::string_view kCross = "\x81\x7E"; // ×

// A results file holds at most 500 rows of a few bytes; anything far larger is not one.
constexpr std::size_t kLargestResults = 1u << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one to nine digits at p; nothing when there are none or more.
std::optional<std::int32_t> Number(std::string_view text, std::size_t& p)
{
    const std::size_t start = p;
    std::int32_t value = 0;
    while (p < text.size() && IsDigit(text[p]) && p - start < 9)
        value = value * 10 + (text[p++] - '0');
    if (p == start || (p < text.size() && IsDigit(text[p])))
        return std::nullopt;
    return value;
}

bool Take(std::string_view text, std::size_t& p, std::string_view what)
{
    if (text.substr(p, what.size()) != what)
        return false;
    p += what.size();
    return true;
}

// One row without its line end: "1,3+4,7,○,2.5".
bool ParseRow(std::string_view row, std::int32_t number, RecordedAnswer& answer)
{
    std::size_t p = 0;
    const auto n = Number(row, p);
    if (!n || *n != number || !Take(row, p, ","))
        return false;
    const auto left = Number(row, p);
    if (!left || p >= row.size() || (row[p] != '+' && row[p] != '-'))
        return false;
    const char op = row[p++];
    const auto right = Number(row, p);
    if (!right || !Take(row, p, ","))
        return false;
    const auto result = Number(row, p);
    const std::int64_t expected = op == '+' ? std::int64_t { *left } + *right : std::int64_t { *left } - *right;
    if (!result || *result != expected || !Take(row, p, ","))
        return false;
    const bool circle = Take(row, p, kCircle);
    if (!circle && !Take(row, p, kCross))
        return false;
    if (!Take(row, p, ","))
        return false;
    const auto whole = Number(row, p);
    if (!whole || *whole > 99'999'999 || !Take(row, p, ".") || p + 1 != row.size() || !IsDigit(row[p]))
        return false;
    answer = { { op, *left, *right }, circle, *whole * 10 + (row[p] - '0') };
    return true;
}

std::int32_t Digits(std::string_view text)
{
    std::int32_t value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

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
    switch (file.Why()) {
    case InputFile::Refusal::NotRegular:
        return "ふつうのファイルではありません";
    case InputFile::Refusal::TooLarge:
        return "結果ファイルにしては大きすぎます";
    case InputFile::Refusal::OpenFailed:
        return "開けません（" + IoErrorText(file.OpenError()) + "）";
    case InputFile::Refusal::None:
        break;
    }
    try {
        bytes = file.ReadAll();
    } catch (const IoError& e) {
        return "読み込めません（" + std::string(e.what()) + "）";
    }
    return std::nullopt;
}

} // namespace

std::optional<std::pair<LocalDateTime, std::int32_t>> ParseResultsName(std::string_view name)
{
    constexpr std::string_view kPrefix = "kekka";
    constexpr std::string_view kCsv = ".csv";
    constexpr std::size_t kStamp = 14;
    if (!name.starts_with(kPrefix) || !name.ends_with(kCsv))
        return std::nullopt;
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kCsv.size());
    if (name.size() < kStamp || !std::all_of(name.begin(), name.begin() + kStamp, IsDigit))
        return std::nullopt;
    const std::string_view stamp = name.substr(0, kStamp);
    std::int32_t suffix = 1;
    if (name.size() > kStamp) {
        const std::string_view n = name.substr(kStamp + 1);
        if (name[kStamp] != '_' || n.empty() || n.size() > 6 || n[0] == '0' || !std::all_of(n.begin(), n.end(), IsDigit)
            || Digits(n) < 2)
            return std::nullopt;
        suffix = Digits(n);
    }
    const LocalDateTime when { Digits(stamp.substr(0, 4)), Digits(stamp.substr(4, 2)), Digits(stamp.substr(6, 2)),
        Digits(stamp.substr(8, 2)), Digits(stamp.substr(10, 2)), Digits(stamp.substr(12, 2)) };
    if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > 31 || when.hour > 23 || when.minute > 59
        || when.second > 60)
        return std::nullopt;
    return std::make_pair(when, suffix);
}

std::optional<std::string> ParseResults(std::string_view bytes, std::vector<RecordedAnswer>& answers)
{
    answers.clear();
    if (bytes.empty())
        return "空のファイルです";
    std::int32_t number = 0; // the line in hand, from 0 for the header
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        if (lf == std::string_view::npos) {
            answers.clear();
            return std::to_string(number + 1) + " 行目の途中で切れています";
        }
        std::string_view line = bytes.substr(0, lf);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        bytes.remove_prefix(lf + 1);
        if (number == 0) {
            if (line != Header())
                return "結果ファイルの見出し（回数,問題,答え,結果,時間）がありません";
        } else if (RecordedAnswer answer; ParseRow(line, number, answer)) {
            answers.push_back(answer);
        } else {
            answers.clear();
            return std::to_string(number + 1) + " 行目が結果の形ではありません";
        }
        ++number;
    }
    return std::nullopt;
}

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
    return std::to_string((200 * static_cast<std::int64_t>(s.firstTry) + s.answered) / (2 * s.answered)) + "%";
}

std::string MedianText(const RunSummary& s, const std::string& separator)
{
    return FormatTenthsFromMs(s.medianTenthsX2 * 50, separator);
}

std::string TotalText(const RunSummary& s, const std::string& separator)
{
    return FormatTenthsFromMs(s.totalTenths * 100, separator);
}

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
            cell.state = std::max(cell.state, state);
        }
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
            if (StateOf(a, median) != AnswerState::Fast && seen.insert(a.fact).second)
                facts.push_back(a.fact);
        }
    }
    return facts;
}

std::vector<Fact> MakeDrill(const DrillPlan& plan)
{
    std::vector<Fact> facts;
    const std::int32_t low = plan.withoutZero ? std::max(plan.low, 1) : plan.low;
    const std::int32_t smallestAnswer = plan.withoutZero ? 1 : 0;
    for (const char op : { '+', '-' }) {
        if ((op == '+' && !plan.addition) || (op == '-' && !plan.subtraction))
            continue;
        for (std::int32_t left = low; left <= plan.high; ++left) {
            for (std::int32_t right = low; right <= plan.high; ++right) {
                const std::int32_t result = op == '+' ? left + right : left - right;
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

std::string DatedFileName(const std::string& folder, const std::string& stem, const LocalDateTime& when)
{
    const std::string stamp = ResultsStamp(when);
    const std::string date = stamp.substr(0, stamp.size() - 6); // the date without the time
    for (int n = 1;; ++n) {
        const std::string path = folder + stem + date + (n == 1 ? "" : "_" + std::to_string(n)) + ".csv";
        struct stat st { };
        if (::lstat(path.c_str(), &st) != 0)
            return path;
    }
}

void WriteProblemFile(const std::string& path, const std::vector<Fact>& facts, bool replace)
{
    OutputFile file(path, replace ? OutputFile::Mode::Replace : OutputFile::Mode::CreateNew);
    file.Write(ProblemFileBytes(facts));
    file.Close();
}
