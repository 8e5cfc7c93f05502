// The teacher's wording of a problem file, shared by the check window and pikuno --check.
#include "engine/formats/ProblemCheck.h"
#include "tests/engine/formats/ProblemFileCases.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

// Every line's mark and verdict text, joined by " / ".
class TextSink : public LineSink {
public:
    // All four strings grow in step: Line adds one piece to each for every report, so the nth
    // piece of each belongs to line n, even where that piece is empty.
    std::string verdicts;
    std::string marks;
    std::string visible;
    std::string marked; // the visible text with the characters its hints are about in brackets
    CheckTally tally;
    void Line(const LineReport& r) override
    {
        const char* gap = r.number == 1 ? "" : " / ";
        verdicts += gap + VerdictText(r);
        marks += gap + std::string(LineMark(r));
        visible += gap + VisibleText(r);
        std::vector<TextSpan> spans;
        // The text is asked for a second time together with its spans. These are byte offsets into
        // this string, begin included and end not, so the check below makes sure that it is the
        // same string as the one shown without marks.
        const std::string text = VisibleText(r, &spans);
        EXPECT_EQ(text, VisibleText(r)) << "the same text, marked or not";
        marked += gap;
        std::size_t from = 0;
        for (const TextSpan& span : spans) {
            // Spans have to come in ascending order without overlap; touching ones are fine. If
            // one started before the previous end, the unsigned subtraction in the next statement
            // would wrap round and copy text twice.
            EXPECT_LE(from, span.begin);
            marked += text.substr(from, span.begin - from) + "[" + text.substr(span.begin, span.end - span.begin) + "]";
            from = span.end;
        }
        // Adds what comes after the last span. Without spans from is still 0, and the whole text
        // goes in unmarked.
        marked += text.substr(from);
        tally.Add(r);
    }
};

// Runs the bytes through the scanner in a single Feed and returns the filled sink. Finish is what
// reports a last line without a line end, so it has to come before the sink is read. Empty input
// gives no report, and the strings stay empty.
TextSink Check(const std::string& bytes)
{
    TextSink sink;
    ProblemScanner scanner(sink);
    scanner.Feed(bytes.data(), bytes.size());
    scanner.Finish();
    return sink;
}

// The verdict texts of every case of the problem-file table, as the teacher reads them.
const std::map<std::string, std::string> kVerdictTexts {
    { "plain", "出題 1" },
    { "subtraction", "出題 1" },
    { "answer zero", "出題 1 / 出題 2" },
    { "leading zeros", "出題 1" },
    { "large operands", "出題 1 / 出題 2" },
    { "sum above 10", "こたえが 14 で、10 より大きくなります" },
    { "difference below 0", "こたえが -1 で、0 より小さくなります" },
    { "space in operator", "まん中が + でも - でもありません。空白があります（空白は入れません）" },
    { "three commas", "カンマ（,）で3つに区切られていません" },
    { "four commas", "カンマ（,）で3つに区切られていません" },
    { "leading comma", "1つ目の数が半角の数字だけではありません" },
    { "empty field 3", "2つ目の数が半角の数字だけではありません" },
    { "empty field 1", "出題 1 / 1つ目の数が半角の数字だけではありません" },
    { "not an operator", "まん中が + でも - でもありません。x や × は使えません（+ か - で書きます）" },
    { "two operators", "まん中が + でも - でもありません / まん中が + でも - でもありません" },
    { "sign on a number", "1つ目の数が半角の数字だけではありません / 2つ目の数が半角の数字だけではありません" },
    { "space after number",
        "1つ目の数が半角の数字だけではありません。空白があります（空白は入れません） / "
        "2つ目の数が半角の数字だけではありません。空白があります（空白は入れません）" },
    { "full-width plus", "まん中が + でも - でもありません。全角の ＋ か － があります（半角の + か - で書きます）" },
    { "full-width digit", "1つ目の数が半角の数字だけではありません。全角の数字があります（半角の 0〜9 で書きます）" },
    { "decimal point", "1つ目の数が半角の数字だけではありません" },
    { "header line skipped", "1つ目の数が半角の数字だけではありません / 出題 1" },
    { "empty file", "" },
    { "blank lines", "空の行 / 空の行 / 空の行" },
    { "CR LF and LF mixed", "出題 1 / 出題 2 / 出題 3" },
    { "CR alone does not end a line",
        "カンマ（,）で3つに区切られていません。改行が CR だけです（CR LF か LF の改行で保存します）" },
    { "single line with lone CRs", "出題 1。改行が CR だけです（CR LF か LF の改行で保存します）" },
    { "CR inside a number is removed", "出題 1。改行が CR だけです（CR LF か LF の改行で保存します）" },
    { "UTF-8 BOM spoils the first line",
        "1つ目の数が半角の数字だけではありません。ファイルの先頭に BOM があります（BOM なしの Shift-JIS で保存します） "
        "/ 出題 1" },
    { "Ctrl-Z at line start ends the file", "出題 1 / ファイルの終わりの印（Ctrl-Z）から後は読みません" },
    { "Ctrl-Z at file start", "ファイルの終わりの印（Ctrl-Z）から後は読みません" },
    { "Ctrl-Z inside a line spoils it",
        "2つ目の数が半角の数字だけではありません。見えない制御文字があります / 出題 1" },
    { "NUL spoils a line", "まん中が + でも - でもありません。見えない制御文字があります / 出題 1" },
    { "number above 2147483647 skips only its line", "数が大きすぎます（2147483647 まで） / 出題 1" },
    { "huge number in field 3", "数が大きすぎます（2147483647 まで） / 出題 1" },
    { "kanji line skipped", "1つ目の数が半角の数字だけではありません / 出題 1" },
    { "full-width digit in field 3",
        "2つ目の数が半角の数字だけではありません。全角の数字があります（半角の 0〜9 で書きます）" },
    { "full-width commas",
        "カンマ（,）で3つに区切られていません。全角の「，」か「、」があります（半角の , で区切ります） / "
        "カンマ（,）で3つに区切られていません。全角の「，」か「、」があります（半角の , で区切ります）" },
    { "full-width space and tab",
        "2つ目の数が半角の数字だけではありません。空白があります（空白は入れません） / "
        "2つ目の数が半角の数字だけではありません。空白があります（空白は入れません）" },
    { "X, * and × for the operator",
        "まん中が + でも - でもありません。x や × は使えません（+ か - で書きます） / まん中が + でも - "
        "でもありません。x や × は使えません（+ か - で書きます） / まん中が + でも - でもありません。x や × "
        "は使えません（+ か - で書きます）" },
    { "x outside the operator field", "1つ目の数が半角の数字だけではありません" },
    { "full-width minus", "まん中が + でも - でもありません。全角の ＋ か － があります（半角の + か - で書きます）" },
    { "digit-like bytes after a double-byte character", "1つ目の数が半角の数字だけではありません" },
    { "text after Ctrl-Z is never read",
        "出題 1 / ファイルの終わりの印（Ctrl-Z）から後は読みません / ファイルの終わりの印（Ctrl-Z）から後は読みません "
        "/ 空の行 / ファイルの終わりの印（Ctrl-Z）から後は読みません" },
    { "lone CR before Ctrl-Z",
        "1つ目の数が半角の数字だけではありません。改行が CR だけです（CR LF か LF "
        "の改行で保存します）。見えない制御文字があります / 出題 1" },
    { "lone CR after the verdict is settled",
        "カンマ（,）で3つに区切られていません。改行が CR だけです（CR LF か LF の改行で保存します） / "
        "カンマ（,）で3つに区切られていません" },
    { "only lone CRs",
        "カンマ（,）で3つに区切られていません。改行が CR だけです（CR LF か LF の改行で保存します） / 出題 1" },
    { "DEL", "2つ目の数が半角の数字だけではありません。見えない制御文字があります" },
    { "BOM only counts on the first line", "出題 1 / 1つ目の数が半角の数字だけではありません" },
    { "blank line between problems", "出題 1 / 空の行 / 出題 2" },
    { "lines longer than the head", "出題 1 / 数が大きすぎます（2147483647 まで）" },
};

// Joins two tables by the name of the case: kFiles has the bytes and the short verdict words,
// kVerdictTexts the sentences. The marks have no table of their own but are worked out from the
// verdict words, so a new case needs a row in both tables.
TEST(ProblemCheckTest, EveryCaseOfTheProblemFileTableIsWordedForTheTeacher)
{
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        const auto expected = kVerdictTexts.find(c.name);
        // Ends the test at a missing name, since the end of the map must not be dereferenced
        // further down.
        ASSERT_NE(expected, kVerdictTexts.end()) << "a case of the table without its wording";
        const TextSink sink = Check(c.bytes);
        EXPECT_EQ(sink.verdicts, expected->second);
        // A line stands out with a mark exactly when Start skips it and it is not empty.
        std::string marks;
        // Splitting at blanks gives one word for each line of the file, because a result such as
        // range:14 or a hint such as +blank is attached to its word without a space. An empty file
        // gives no word and so no mark.
        std::istringstream verdicts(c.lines);
        std::size_t n = 0;
        // A stored line may carry a hint, as in stored+cr, so that word is compared by its
        // beginning only. "stored empty stored" gives three empty marks and therefore " /  / ".
        for (std::string v; verdicts >> v; ++n)
            marks += (n == 0 ? "" : " / ") + std::string(v.starts_with("stored") || v == "empty" ? "" : "×");
        // The file of this case has five lines, of which the fourth is empty. Its word in the
        // table is endmark, like those around it, so the loop above gives it a × that the report
        // does not have.
        if (std::string(c.name) == "text after Ctrl-Z is never read")
            marks = " / × / × /  / ×"; // its empty line is never read, but is no skipped line either
        EXPECT_EQ(sink.marks, marks);
    }
}

// One file and the full tally sentence expected for it, so a case checks both counts and the
// closing remark about Start together.
struct TallyCase {
    const char* name;
    std::string bytes;
    const char* tally;
};

const TallyCase kTallies[] = {
    { "problems only", "3,+,4\r\n10,-,3\r\n", "問題 2 問 / 読み飛ばし 0 行" },
    { "empty lines are not skipped lines", "\r\n3,+,4\r\n\r\n\n", "問題 1 問 / 読み飛ばし 0 行" },
    { "the 13-line file of the complaint",
        "1,+,1\r\n\x82\x50,+,2\r\n3, +,1\r\n9,+,5\r\n2,+,2\r\n4,\x81\x7B,1\r\n5,-,6\r\n3,+,3\r\n4,x,4\r\n"
        "1,+,4\r\n7\x81\x43+\x81\x43"
        "1\r\n8,+,1\r\n0,+,19\r\n",
        "問題 5 問 / 読み飛ばし 8 行" },
    { "lines after Ctrl-Z are skipped lines", "1,+,1\r\n\x1A\r\n2,+,2\r\n", "問題 1 問 / 読み飛ばし 2 行" },
    // Start refuses a file without a problem: the tally says so.
    { "no line at all", "", "問題 0 問 / 読み飛ばし 0 行。正しい問題が 1 問もないので、スタートできません" },
    { "blank lines only", "\r\n\n\r\n",
        "問題 0 問 / 読み飛ばし 0 行。正しい問題が 1 問もないので、スタートできません" },
    { "skipped lines only", "9,+,9\r\n\x1A\r\n",
        "問題 0 問 / 読み飛ばし 2 行。正しい問題が 1 問もないので、スタートできません" },
};

TEST(ProblemCheckTest, TallyCountsProblemsAndSkippedNonEmptyLines)
{
    for (const TallyCase& c : kTallies) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TallyText(Check(c.bytes).tally), c.tally);
    }
    // Six hundred valid lines go past the limit of 500 problems: the first 500 are stored, and the
    // other 100 count as skipped although their form is right.
    std::string many;
    for (int i = 0; i < 600; ++i)
        many += "1,+,1\r\n";
    EXPECT_EQ(TallyText(Check(many).tally), "問題 500 問 / 読み飛ばし 100 行");
    // Takes the verdict of the last line by cutting behind the last separator, which is 3
    // characters long. No case of kFiles reaches the limit, so this sentence is checked here.
    EXPECT_EQ(Check(many).verdicts.substr(Check(many).verdicts.rfind(" / ") + 3), "500 問を超えた後の行は読みません");
}

// The bytes are those of the file, with Japanese text in Shift-JIS, while the expected text is
// UTF-8; a case therefore covers the decoding as well as the signs put in for control characters.
struct VisibleCase {
    const char* name;
    std::string bytes;
    const char* shown;
};

// The string with a NUL is given its length, 8, because a conversion from the bare literal would
// stop at the NUL. In the last two cases the byte after the lead byte, a space or a tab, cannot be
// a trail byte: the lead byte alone becomes the replacement character U+FFFD, and the next byte is
// shown as usual, the tab as "·".
const VisibleCase kVisible[] = {
    { "plain", "3,+,4\r\n", "3,+,4" },
    { "lone CR, NUL, Ctrl-Z inside, DEL", std::string("1\r2\0,\x1A,\x7F", 8), "1␍2␀,␚,␡" },
    { "tab", "3,\t+,4", "3,·+,4" },
    { "full-width digits and signs", "\x82\x52\x81\x43\x81\x7B\x81\x43\x82\x53", "３，＋，４" },
    { "half-width katakana", "\xB1\xB2,+,1", "ｱｲ,+,1" },
    { "byte order mark on the first line",
        "\xEF\xBB\xBF"
        "1,+,1",
        "[BOM]1,+,1" },
    { "a byte that does not decode", "\x81\x20,+,1", "\xEF\xBF\xBD ,+,1" },
    { "a broken character before a tab", "\xEC\t1", "\xEF\xBF\xBD·1" },
};

TEST(ProblemCheckTest, LinesAreShownAsReadWithControlCharactersMadeVisible)
{
    for (const VisibleCase& c : kVisible) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.bytes).visible, c.shown);
    }
    // A line longer than its head: the head, then "…"; a double-byte character cut by the head's
    // end is left out rather than shown broken.
    EXPECT_EQ(Check(std::string(300, '7') + ",+,1").visible, std::string(LineReport::kHeadBytes, '7') + "…");
    // The lead byte \x82 lands on the last byte of the head and its trail byte just past it, so
    // the head ends in half a character. Only the kHeadBytes - 1 digits are expected before the
    // "…".
    std::string kanji = std::string(LineReport::kHeadBytes - 1, '1') + "\x82\xA0,+,1";
    EXPECT_EQ(Check(kanji).visible, std::string(LineReport::kHeadBytes - 1, '1') + "…");
}

// The characters a line's hints are about, marked in its visible text (shown here in brackets, the
// lines joined by " / "): what looks right but is not, and what cannot be seen at all.
struct MarkCase {
    const char* name;
    std::string bytes;
    // The outer brackets are added by TextSink and are not part of the visible text. A byte order
    // mark is already shown as [BOM], hence the doubled brackets in its case.
    const char* marked;
};

// A mark depends on the field as well as on the character: an x is marked between the commas but
// not in the first field. In the last case \x9A could itself begin a character with X as its
// second byte. Taking \xEF\x9A as a pair keeps the X apart, so it can be marked as a wrong sign.
const MarkCase kMarks[] = {
    { "a line as it should be", "3,+,4", "3,+,4" },
    { "full-width digits", "\x82\x54,+,\x82\x51", "[５],+,[２]" },
    { "a full-width digit among half-width ones", "1\x82\x4F,+,1", "1[０],+,1" },
    { "full-width commas and an ideographic comma",
        "3\x81\x43+\x81\x41"
        "4",
        "3[，]+[、]4" },
    { "full-width signs", "3,\x81\x7B,4\n3,\x81\x7C,4", "3,[＋],4 / 3,[－],4" },
    { "a trailing blank", "3,+,4 ", "3,+,4[ ]" },
    { "blanks, a tab and a full-width blank", "3, +,\t4\x81\x40", "3,[ ]+,[·]4[　]" },
    { "x, X, * and × where the sign stands", "3,x,4\n3,X,4\n3,*,4\n3,\x81\x7E,4",
        "3,[x],4 / 3,[X],4 / 3,[*],4 / 3,[×],4" },
    { "an x elsewhere is no sign", "x,+,4", "x,+,4" },
    { "a lone CR", "3,+\r,4", "3,+[␍],4" },
    { "a control character inside",
        "3,+,\x01"
        "4",
        "3,+,[␁]4" },
    { "a byte order mark",
        "\xEF\xBB\xBF"
        "1,+,1",
        "[[BOM]]1,+,1" },
    // The reader looks no further than a third comma (but for a CR): nor does the mark.
    { "past the third comma", "3,+,4,\x82\x54 ", "3,+,4,５ " },
    { "a CR past the third comma", "3,+,4,\r5", "3,+,4,[␍]5" },
    // The reader takes a lead and a trail byte for a character whether or not the code page maps them;
    // what follows is the next character, shown and marked as the reader read it, marked or not.
    { "a pair the code page does not map",
        "1,\xEF\x9A"
        "X,2",
        "1,\xEF\xBF\xBD\xEF\xBF\xBD[X],2" },
};

// Only the bracketed text is compared here. That it is built on the same text as the unmarked line
// is checked inside TextSink for every report.
TEST(ProblemCheckTest, TheCharactersTheHintsAreAboutAreMarked)
{
    for (const MarkCase& c : kMarks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Check(c.bytes).marked, c.marked);
    }
}

TEST(ProblemCheckTest, CollectorKeepsTheFirstLinesAndCountsThemAll)
{
    // The limit of 3 applies to the kept lines alone. Six lines are fed: three problems, two
    // skipped lines (the sum 18 and the lone x) and an empty one. The tally covers all six, and
    // Cut tells that the list is shorter than the file.
    CheckCollector collector(3);
    ProblemScanner scanner(collector);
    const std::string bytes = "1,+,1\r\n9,+,9\r\n\r\n2,+,2\r\nx\r\n3,+,3\r\n";
    scanner.Feed(bytes.data(), bytes.size());
    scanner.Finish();
    // Has to end the test on failure, because the lines at index 1 and 2 are read below.
    ASSERT_EQ(collector.Lines().size(), 3u);
    EXPECT_TRUE(collector.Cut());
    EXPECT_EQ(TallyText(collector.Tally()), "問題 3 問 / 読み飛ばし 2 行");
    const CheckedLine& second = collector.Lines()[1];
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.mark, "×");
    EXPECT_EQ(second.text, "9,+,9");
    EXPECT_EQ(second.verdict, "こたえが 18 で、10 より大きくなります");
    EXPECT_TRUE(second.skipped);
    EXPECT_FALSE(collector.Lines()[2].skipped) << "an empty line";
}

// GoogleTest makes a new fixture object for each test, so every test works with a TempDir object
// of its own.
class CheckCommandTest : public ::testing::Test {
protected:
    // Returns the path and not the bare name, because the command opens its files by path and
    // repeats that path in the report's heading.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        WriteBytes(dir.File(name), bytes);
        return dir.File(name);
    }
    TempDir dir;
};

// The exit code is 2 when a file cannot be read, 1 when a file has a skipped line or no problem at
// all, and 0 otherwise. With several files the highest code wins.
TEST_F(CheckCommandTest, ReportsEachFileAndExitsWithTheWorstOutcome)
{
    const std::string good = Write("good.csv", "3,+,4\r\n\r\n10,-,3\r\n");
    const std::string bad = Write("bad.csv", "3,+,4\r\n3,x,4\r\n");
    // Only the path is made; nothing is written there, so opening it has to fail.
    const std::string missing = dir.File("missing.csv");
    const std::string empty = Write("empty.csv", "");
    const std::string blank = Write("blank.csv", "\r\n\r\n");
    struct Run {
        std::vector<std::string> files;
        int code;
    };
    // good and bad are run in both orders, so a code taken from just the first or the last file
    // would be noticed. A directory given as a file counts as unreadable and gives 2. blank gives
    // 1 without a single skipped line, because it holds no problem.
    const Run runs[] = { { { good }, 0 }, { { good, bad }, 1 }, { { bad, good }, 1 }, { { missing, good }, 2 },
        { { bad, dir.Path() }, 2 }, { { empty }, 1 }, { { good, blank }, 1 }, { { blank, missing }, 2 } };
    for (const Run& run : runs) {
        std::ostringstream out;
        EXPECT_EQ(CheckProblemFiles(run.files, out), run.code) << run.files.size() << " " << run.files[0];
    }

    std::ostringstream out;
    EXPECT_EQ(CheckProblemFiles({ good, bad, missing }, out), 2);
    // The columns are number, mark, visible text and verdict, parted by tabs. An empty mark or
    // text keeps its tab, so the verdict stays in the fourth column, as in the three tabs of the
    // empty line. An empty line parts the files, and an unreadable file has its reason in place of
    // lines and tally.
    EXPECT_EQ(out.str(),
        "ファイル: " + good
            + "\n"
              "1\t\t3,+,4\t出題 1\n"
              "2\t\t\t空の行\n"
              "3\t\t10,-,3\t出題 2\n"
              "問題 2 問 / 読み飛ばし 0 行\n"
              "\n"
              "ファイル: "
            + bad
            + "\n"
              "1\t\t3,+,4\t出題 1\n"
              "2\t×\t3,x,4\tまん中が + でも - でもありません。x や × は使えません（+ か - で書きます）\n"
              "問題 1 問 / 読み飛ばし 1 行\n"
              "\n"
              "ファイル: "
            + missing
            + "\n"
              "読み込めません: ファイルが見つかりません\n");

    // Start refuses a file without a problem, and the check says why, whatever the lines are.
    std::ostringstream none;
    // The third argument asks for the short report. Empty lines are not listed in it, so the file
    // with two of them gets the same section as the file of 0 bytes.
    EXPECT_EQ(CheckProblemFiles({ empty, blank }, none, true), 1);
    EXPECT_EQ(none.str(),
        "ファイル: " + empty
            + "\n問題 0 問 / 読み飛ばし 0 行。正しい問題が 1 問もないので、スタートできません\n\nファイル: " + blank
            + "\n問題 0 問 / 読み飛ばし 0 行。正しい問題が 1 問もないので、スタートできません\n");

    // Quiet: the skipped lines and the tally alone.
    std::ostringstream quiet;
    // The short report changes the output but not the code: it is still 1 because of bad. In good
    // nothing is skipped, so its tally follows directly after the heading.
    EXPECT_EQ(CheckProblemFiles({ good, bad }, quiet, true), 1);
    EXPECT_EQ(quiet.str(),
        "ファイル: " + good + "\n問題 2 問 / 読み飛ばし 0 行\n\nファイル: " + bad
            + "\n2\t×\t3,x,4\tまん中が + でも - でもありません。x や × は使えません（+ か - で書きます）\n"
              "問題 1 問 / 読み飛ばし 1 行\n");
}

} // namespace
