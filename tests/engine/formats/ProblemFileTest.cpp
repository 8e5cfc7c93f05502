// The problem file's reader: every line's verdict and hints, fed whole or in pieces, from a file
// or from memory, and what Start stores of the same bytes.
#include "engine/formats/ProblemFile.h"
#include "engine/quiz/LoadProblems.h"
#include "engine/quiz/QuizState.h"
#include "tests/engine/formats/ProblemFileCases.h"
#include "tests/engine/quiz/LoadFixture.h"
#include "tests/support/PlainProblemRules.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A report kept beyond the call that gives it.
struct Seen {
    std::int64_t number;
    // A copy, so it does not depend on how long the report's own text lives. For a long line it
    // holds the first kHeadBytes bytes, while length gives the full size without the line end.
    std::string head;
    std::uint64_t length;
    LineVerdict verdict;
    std::uint16_t hints;
    // Counted from 1 and equal to the index in user.problems; 0 for a line that is not stored.
    std::int32_t problem;
    // Also filled when the result is out of range, as with 9 + 5 = 14; all three are 0 for an
    // empty line or one after the end mark.
    std::int64_t left, right, result;
    char op;
    // Compares every member, so one equality check between two scans covers text, verdict, hints
    // and values.
    bool operator==(const Seen&) const = default;
};

class RecordingSink : public LineSink {
public:
    std::vector<Seen> lines;
    void Line(const LineReport& r) override
    {
        // Values are matched to members by position. left, right and result share a type, so a
        // different order in Seen would still compile and mix them up.
        lines.push_back({ r.number, std::string(r.head), r.length, r.verdict, r.hints, r.problem, r.left, r.right,
            r.result, r.op });
    }
};

// The reports for the bytes, fed in pieces of `piece` bytes (0: all at once).
std::vector<Seen> Scan(const std::string& bytes, std::size_t piece = 0)
{
    RecordingSink sink;
    ProblemScanner scanner(sink);
    // For piece 0 the step is longer than the input, so the loop runs once. Empty input means no
    // Feed at all and tries Finish alone. The std::min shortens the last piece: 7 bytes in pieces
    // of 3 go in as 3, 3 and 1.
    const std::size_t step = piece == 0 ? bytes.size() + 1 : piece;
    for (std::size_t at = 0; at < bytes.size(); at += step)
        scanner.Feed(bytes.data() + at, std::min(step, bytes.size() - at));
    scanner.Finish();
    return sink.lines;
}

// The verdicts and hints of the lines, as "stored left+digit range:14".
std::string Describe(const std::vector<Seen>& lines)
{
    // Looked up with at, which throws for a verdict without a word here, so a new LineVerdict
    // needs its entry before a case can use it.
    static const std::map<LineVerdict, const char*> kVerdicts { { LineVerdict::Stored, "stored" },
        { LineVerdict::Empty, "empty" }, { LineVerdict::CommaCount, "commas" }, { LineVerdict::LeftNotDigits, "left" },
        { LineVerdict::RightNotDigits, "right" }, { LineVerdict::NotOperator, "op" },
        { LineVerdict::TooLarge, "large" }, { LineVerdict::OutOfRange, "range" },
        { LineVerdict::AfterEndMark, "endmark" }, { LineVerdict::AfterLimit, "limit" } };
    // The order of this array is the order of the hints within a word: a line with a lone CR and a
    // control character always reads +cr+ctl, never the other way round.
    static const std::pair<std::uint16_t, const char*> kHints[] = { { kHintFullWidthDigit, "digit" },
        { kHintFullWidthComma, "comma" }, { kHintBlank, "blank" }, { kHintTimesSign, "times" },
        { kHintFullWidthSign, "sign" }, { kHintBom, "bom" }, { kHintLoneCr, "cr" }, { kHintControl, "ctl" } };
    std::string text;
    for (const Seen& line : lines) {
        text += (text.empty() ? "" : " ") + std::string(kVerdicts.at(line.verdict));
        if (line.verdict == LineVerdict::OutOfRange)
            text += ":" + std::to_string(line.result);
        for (const auto& [bit, name] : kHints) {
            if ((line.hints & bit) != 0)
                text += std::string("+") + name;
        }
    }
    return text;
}

class ProblemFileTest : public LoadFixture { };

// Each case alone, fed whole and in pieces of every small size, from a file and from memory, then
// all of them one after the other in one file.
TEST_F(ProblemFileTest, StoresExactlyTheValidLinesAndSaysWhyForTheOthers)
{
    std::string all;
    std::string allStored;
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        ResetQuizState();
        // Load leaves the bytes of the case under this path, where the file scan further down
        // reads them again.
        user.problemFile = dir.File("problems.csv");
        EXPECT_EQ(Load(c.bytes), *c.stored == '\0' ? LoadOutcome::NoProblems : LoadOutcome::Loaded);
        EXPECT_EQ(Stored(), c.stored);
        // Problems are numbered from 1, so the loop includes count and leaves out index 0.
        for (int n = 1; n <= user.count; ++n)
            EXPECT_TRUE(user.problems[n].firstTry);

        const std::vector<Seen> whole = Scan(c.bytes);
        EXPECT_EQ(Describe(whole), c.lines);
        for (const Seen& line : whole) {
            if (line.verdict == LineVerdict::Stored) {
                // Ends the test before a number beyond the loaded problems is used as an index.
                ASSERT_LE(line.problem, user.count);
                const Problem& p = user.problems[line.problem];
                EXPECT_EQ(std::to_string(p.left) + p.op + std::to_string(p.right),
                    std::to_string(line.left) + line.op + std::to_string(line.right));
            }
        }
        // In pieces of 1 every CR LF, double-byte character and byte order mark is split between
        // calls of Feed, so the scanner has to carry its state from call to call. The other sizes
        // move the cuts to other places.
        for (const std::size_t piece : { 1, 2, 3, 7, 64 })
            EXPECT_EQ(Scan(c.bytes, piece), whole) << "in pieces of " << piece;
        RecordingSink fromFile;
        EXPECT_EQ(ScanProblemFile(user.problemFile, fromFile, false).outcome, ScanOutcome::Read);
        EXPECT_EQ(fromFile.lines, whole);

        // A Ctrl-Z at the start of a line would end the joined file and hide the cases after it,
        // so a file that has one anywhere is left out.
        if (c.bytes.find('\x1A') == std::string::npos) {
            // A case without a final line feed gets one, or the first line of the next case would
            // run on from its last.
            all += c.bytes + (c.bytes.empty() || c.bytes.back() == '\n' ? "" : "\n");
            allStored += std::string(allStored.empty() || *c.stored == '\0' ? "" : " ") + c.stored;
        }
    }
    EXPECT_EQ(Load(all), LoadOutcome::Loaded);
    // The joined text is compared by its stored problems, not by the words of the table: a byte
    // order mark no longer stands on the first line there and loses its hint, though its line is
    // skipped all the same.
    EXPECT_EQ(Stored(), allStored);
    const std::vector<Seen> whole = Scan(all);
    for (const std::size_t piece : { 5, 13, 64, 4096 })
        EXPECT_EQ(Scan(all, piece), whole) << "in pieces of " << piece;
}

TEST(ProblemScannerTest, ReportsNumberBytesAndValuesOfEveryLine)
{
    const std::vector<Seen> lines = Scan("3,+,4\r\n\n9,+,5\r\r\n12,-,30\n007,-,2\n\x1A"
                                         "1,+,1\r");
    const std::vector<Seen> expected {
        { 1, "3,+,4", 5, LineVerdict::Stored, 0, 1, 3, 4, 7, '+' },
        { 2, "", 0, LineVerdict::Empty, 0, 0, 0, 0, 0, 0 },
        { 3, "9,+,5\r", 6, LineVerdict::OutOfRange, kHintLoneCr, 0, 9, 5, 14, '+' },
        { 4, "12,-,30", 7, LineVerdict::OutOfRange, 0, 0, 12, 30, -18, '-' },
        { 5, "007,-,2", 7, LineVerdict::Stored, 0, 2, 7, 2, 5, '-' },
        { 6,
            "\x1A"
            "1,+,1\r",
            7, LineVerdict::AfterEndMark, 0, 0, 0, 0, 0, 0 },
    };
    EXPECT_EQ(lines, expected);
}

TEST(ProblemScannerTest, DoneOnceNothingMoreCanBeStored)
{
    RecordingSink sink;
    ProblemScanner scanner(sink);
    const std::string before = "1,+,1\n\x1A";
    // These six bytes end with the line feed. The seventh is the Ctrl-Z, and Done has to turn true
    // on that byte alone, before any line end follows.
    scanner.Feed(before.data(), 6);
    EXPECT_FALSE(scanner.Done());
    scanner.Feed(before.data() + 6, 1);
    EXPECT_TRUE(scanner.Done()) << "a line that starts with Ctrl-Z ends the file";
}

TEST_F(ProblemFileTest, LinesAfterTheFiveHundredthProblemAreNeverRead)
{
    // The extra Ctrl-Z line comes after the one for i = 520, so it has index 521 and there are 601
    // lines in all. The limit is reached at index 499, well before it.
    std::string bytes;
    for (int i = 0; i < 600; ++i)
        bytes += std::to_string(i % 11) + ",+,0\r\n" + (i == 520 ? "\x1A\r\n" : "");
    EXPECT_EQ(Load(bytes), LoadOutcome::Loaded);
    EXPECT_EQ(user.count, 500);
    // Problem 500 comes from i = 499, and 499 % 11 is 4.
    EXPECT_EQ(user.problems[500].left, 499 % 11);

    RecordingSink sink;
    ASSERT_EQ(ScanProblemFile(user.problemFile, sink, false).outcome, ScanOutcome::Read);
    ASSERT_EQ(sink.lines.size(), 601u) << "every line is reported, read or not";
    EXPECT_EQ(sink.lines[499].problem, 500);
    EXPECT_EQ(sink.lines[500].verdict, LineVerdict::AfterLimit);
    EXPECT_EQ(sink.lines[521].head, "\x1A") << "a Ctrl-Z that is never reached is no end mark";
    EXPECT_EQ(sink.lines[521].verdict, LineVerdict::AfterLimit);
    EXPECT_EQ(sink.lines[600].verdict, LineVerdict::AfterLimit);
    EXPECT_EQ(sink.lines[600].number, 601);
}

TEST_F(ProblemFileTest, LinesLongerThanTheReadBuffer)
{
    // Far longer than the read buffer, so a line and its numbers span many reads.
    const std::string first = std::string(3'000'000, '0') + "3,+," + std::string(1'000'000, '0') + "4";
    // The first line is 4,000,005 bytes long and still has to be stored as 3+4, so size cannot be
    // judged by the number of digits. The 700,000 ones are too large, and the last line comes
    // without a line feed.
    const std::string bytes = first + "\r\n" + std::string(700'000, '1') + ",+,1\n6,-,1";
    EXPECT_EQ(Load(bytes), LoadOutcome::Loaded);
    EXPECT_EQ(Stored(), "3+4 6-1");

    RecordingSink sink;
    ASSERT_EQ(ScanProblemFile(user.problemFile, sink, false).outcome, ScanOutcome::Read);
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[0].length, first.size());
    EXPECT_EQ(sink.lines[0].head, first.substr(0, LineReport::kHeadBytes));
    EXPECT_EQ(Describe(sink.lines), "stored large stored");
    // The same bytes cut into pieces of 100,003 must give equal reports, so nothing may depend on
    // where one read stops and the next begins.
    EXPECT_EQ(sink.lines, Scan(bytes, 100'003));
}

TEST(ProblemFieldTest, DigitsAndOperators)
{
    // Only the form is judged: 2147483648 passes here, although a line with it is refused as too
    // large. Empty text does not count as digits, in keeping with the left and right verdicts for
    // empty fields.
    const std::map<std::string, bool> digits { { "0", true }, { "007", true }, { "2147483648", true }, { "", false },
        { "1a", false }, { " 1", false }, { "-1", false }, { "\xEF\xBC\x91", false } };
    for (const auto& [text, expected] : digits)
        EXPECT_EQ(IsDigits(text), expected) << text;
    // Exactly one half-width + or - passes; a blank beside it or a second sign is enough to fail.
    const std::map<std::string, bool> operators { { "+", true }, { "-", true }, { "", false }, { "++", false },
        { " +", false }, { "x", false }, { "\xEF\xBC\x8B", false } };
    for (const auto& [text, expected] : operators)
        EXPECT_EQ(IsOperator(text), expected) << text;
}

} // namespace
