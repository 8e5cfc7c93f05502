/*
 * Builds the bytes of a results file, writes them under a name made from the run's time, and
 * parses such names and bytes back. The writing and reading halves share the header, the marks and
 * the stem, so a change to the row layout in ResultsFileBytes has to be matched in ParseRow. Each
 * file written is also remembered by real path and stamp in one process-wide set behind a mutex,
 * which is all that WrittenWholeHere consults.
 */
#include "engine/formats/ResultsFile.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/formats/SyncCopies.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <tuple>

namespace {

constexpr std::string_view kStem = "kekka";
constexpr std::string_view kExtension = ".csv";
// Four digits for the year and two each for month, day, hour, minute and second, as ResultsStamp
// writes them.
constexpr std::size_t kStampDigits = 14;

// Every text of the file (digits, signs, the marks, the kanji header) has a code page 932 form.
std::string Cp932(std::string_view utf8) { return Utf8ToCp932(std::string(utf8)).value(); }

std::string JoinedByCommas(const std::string* texts, std::size_t count)
{
    std::string line;
    for (std::size_t i = 0; i < count; ++i)
        line += (i == 0 ? "" : ",") + texts[i];
    return line;
}

// The header, without its line end: "回数,問題,答え,結果,時間".
const std::string& HeaderText()
{
    static const std::string text = [] {
        std::string captions[std::size(kResultsColumns)];
        for (std::size_t i = 0; i < std::size(kResultsColumns); ++i)
            captions[i] = kResultsColumns[i].kanji;
        return JoinedByCommas(captions, std::size(captions));
    }();
    return text;
}

// The header as it stands on disk.
const std::string& Header()
{
    static const std::string bytes = Cp932(HeaderText());
    return bytes;
}

std::string TwoDigits(int n)
{
    const std::string text = std::to_string(n);
    return text.size() == 1 ? "0" + text : text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks nothing itself: the caller has made sure of the digits, and passes four at most, so the
// value cannot overflow.
std::int32_t Digits(std::string_view text)
{
    std::int32_t value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

// Reads one to nine digits at p; nothing when there are none or more.
std::optional<std::int32_t> Number(std::string_view text, std::size_t& p)
{
    const std::size_t start = p;
    std::int32_t value = 0;
    while (p < text.size() && IsDigit(text[p]) && p - start < 9)
        value = value * 10 + (text[p++] - '0');
    // A digit still waiting after nine means a longer number, which is refused rather than cut.
    // Nine digits reach 999,999,999 at most, which fits 32 bits. On failure p may already have
    // moved, so the caller has to give up on the row.
    if (p == start || (p < text.size() && IsDigit(text[p])))
        return std::nullopt;
    return value;
}

// Steps p over `what` only when it stands there, so after a failure another text can be tried at
// the same place. p may equal the text's size, where substr gives an empty view, but must not pass
// it.
bool Take(std::string_view text, std::size_t& p, std::string_view what)
{
    if (text.substr(p, what.size()) != what)
        return false;
    p += what.size();
    return true;
}

// One row without its line end, as ResultsFileBytes writes it: "1,3+4,7,○,2.5".
bool ParseRow(std::string_view row, std::int32_t number, RecordedAnswer& answer)
{
    static const std::string circle = Cp932(kFirstTryMark);
    static const std::string cross = Cp932(kMissedMark);
    std::size_t p = 0;
    const auto n = Number(row, p);
    // The row's number has to equal its place after the header, so a missing, repeated or
    // reordered row fails the whole file.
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
    // The answer is recomputed, not believed: "3+4" passes only with 7. Number reads no sign, so a
    // difference below zero can never match.
    const std::int64_t expected = op == '+' ? std::int64_t { *left } + *right : std::int64_t { *left } - *right;
    if (!result || *result != expected || !Take(row, p, ","))
        return false;
    const bool firstTry = Take(row, p, circle);
    if (!firstTry && !Take(row, p, cross))
        return false;
    if (!Take(row, p, ","))
        return false;
    const auto whole = Number(row, p);
    // Exactly one digit must follow the point and end the row. The cap keeps the tenths within 32
    // bits: 99,999,999.9 becomes 999,999,999, and "2.5" becomes 25.
    if (!whole || *whole > 99'999'999 || !Take(row, p, ".") || p + 1 != row.size() || !IsDigit(row[p]))
        return false;
    answer = { { op, *left, *right }, firstTry, *whole * 10 + (row[p] - '0') };
    return true;
}

} // namespace

std::string ResultsFileBytes(const std::vector<ResultRow>& rows)
{
    constexpr std::string_view kCrLf = "\r\n";
    std::string bytes = Header();
    bytes += kCrLf;
    for (const ResultRow& row : rows) {
        const std::string texts[] = { row.number, row.problem, row.answer, row.mark, row.time };
        bytes += Cp932(JoinedByCommas(texts, std::size(texts)));
        // The last row gets its line end too, since ParseResults takes a last line without LF for
        // a cut file.
        bytes += kCrLf;
    }
    return bytes;
}

namespace {

// The files written here, each by its real path, with the stamp it had once closed. A few a run;
// a day's runs are a few dozen.
struct WrittenHere {
    std::mutex mutex;
    std::set<std::pair<std::string, std::tuple<std::uint64_t, std::int64_t, std::int64_t>>> files;
};
WrittenHere& Written()
{
    static WrittenHere written;
    return written;
}
// A tuple brings the ordering that std::set needs, and compares size and both parts of the time
// together.
auto KeyOf(const PathStamp& stamp) { return std::tuple(stamp.size, stamp.seconds, stamp.nanoseconds); }

} // namespace

std::string WriteResultsFile(const std::string& folder, const LocalDateTime& when, const std::vector<ResultRow>& rows)
{
    return WriteResultsBytes(folder, when, ResultsFileBytes(rows));
}

std::string WriteResultsBytes(const std::string& folder, const LocalDateTime& when, const std::string& bytes)
{
    const std::string path = CreateUnique(InFolder(folder, std::string(kStem) + ResultsStamp(when)),
        std::string(kExtension), [&bytes](OutputFile& file) { file.Write(bytes); });
    // The stamp is taken after the write, from the path CreateUnique returned. If either lookup
    // fails the file still counts as written; it is merely not remembered, and WrittenWholeHere
    // answers false for it.
    const std::optional<std::string> real = RealPath(path);
    const std::optional<PathStamp> stamp = StampOf(path);
    if (real && stamp) {
        WrittenHere& written = Written();
        const std::lock_guard lock(written.mutex);
        written.files.emplace(*real, KeyOf(*stamp));
    }
    return path;
}

bool WrittenWholeHere(const std::string& path, const PathStamp& stamp)
{
    WrittenHere& written = Written();
    {
        const std::lock_guard lock(written.mutex);
        if (written.files.empty())
            return false; // the records of another machine's runs: no need to resolve the path
    }
    // The path is resolved with the mutex released, so other threads do not wait on the file
    // system. Entries are only ever added, so the set cannot have become empty in between.
    const std::optional<std::string> real = RealPath(path);
    if (!real)
        return false;
    const std::lock_guard lock(written.mutex);
    return written.files.contains({ *real, KeyOf(stamp) });
}

std::string ResultsStamp(const LocalDateTime& when)
{
    // The year is not padded, so the 14 digits that ParseResultsName expects need a year of four
    // digits.
    return std::to_string(when.year) + TwoDigits(when.month) + TwoDigits(when.day) + TwoDigits(when.hour)
        + TwoDigits(when.minute) + TwoDigits(when.second);
}

std::optional<ResultsName> ParseResultsName(std::string_view name)
{
    const std::size_t stemSize = kStem.size() + kStampDigits;
    // The size test keeps the stamp and the extension from overlapping, and the subtraction for
    // `rest` below from wrapping around.
    if (!name.starts_with(kStem) || !name.ends_with(kExtension) || name.size() < stemSize + kExtension.size())
        return std::nullopt;
    const std::string_view stamp = name.substr(kStem.size(), kStampDigits);
    if (!std::all_of(stamp.begin(), stamp.end(), IsDigit))
        return std::nullopt;
    // "_N" as the series numbers it, then a sync service's mark.
    const std::string_view rest = name.substr(stemSize, name.size() - stemSize - kExtension.size());
    // Length of the "_N" part, underscore included. For kekka20240309140507_2-PC1.csv the rest is
    // "_2-PC1": `numbered` ends at 2, and "-PC1" is left as the mark.
    std::size_t numbered = 0;
    if (rest.starts_with('_')) {
        numbered = 1;
        while (numbered < rest.size() && IsDigit(rest[numbered]))
            ++numbered;
    }
    const auto number = NumberOfName(rest.substr(0, numbered), "", "");
    const std::string_view mark = rest.substr(numbered);
    if (!number || (!mark.empty() && !IsConflictMark(mark)))
        return std::nullopt;
    const LocalDateTime when { Digits(stamp.substr(0, 4)), Digits(stamp.substr(4, 2)), Digits(stamp.substr(6, 2)),
        Digits(stamp.substr(8, 2)), Digits(stamp.substr(10, 2)), Digits(stamp.substr(12, 2)) };
    // Digits gives no negative values, so only month and day need a lower bound. Second 60, a leap
    // second, is accepted.
    if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > 31 || when.hour > 23 || when.minute > 59
        || when.second > 60)
        return std::nullopt;
    return ResultsName { when, *number, std::string(mark) };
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
        // The CR is optional, so a file with bare LF line ends parses as well.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        bytes.remove_prefix(lf + 1);
        if (number == 0) {
            if (line != Header())
                return "結果ファイルの見出し（" + HeaderText() + "）がありません";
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
