// The workbook for spreadsheets, read back by a reader that is not ours (openpyxl, through
// read-workbook.py): problems stay text, figures are numbers, dates are dates, every run and every
// answer has its row; and a workbook that cannot be written leaves nothing behind.
#include "engine/records/Workbook.h"

#include "engine/base/FileIo.h"
#include "tests/engine/records/ResultsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorkbookReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

RunPtr Run(const LocalDateTime& when, const std::vector<std::string>& rows)
{
    return std::make_shared<const RunRecord>(RunAt(when, rows));
}

RunPtr Uncounted(const LocalDateTime& when, bool beingWritten)
{
    RunRecord run;
    run.name = "kekka" + ResultsStamp(when) + ".csv";
    run.when = when;
    run.error = "結果ファイルの見出しがありません";
    run.beingWritten = beingWritten;
    return std::make_shared<const RunRecord>(std::move(run));
}

// Two pupils of a class, and one without a run; each pupil's runs newest first, as they are read.
ReportSource Class()
{
    ReportSource source;
    source.ofClass = true;
    source.title = "1年1組";
    source.pupils.push_back({ "たろう",
        { Run({ 2024, 3, 10, 9, 0, 0 }, { "12-5 ○ 2.5", "3+4 × 4.0" }), Uncounted({ 2024, 3, 9, 13, 0, 0 }, false),
            Run({ 2024, 3, 8, 8, 30, 15 }, { "1+1 ○ 1.0" }) } });
    source.pupils.push_back({ "じろう", {} });
    source.pupils.push_back({ "はなこ",
        { Uncounted({ 2024, 3, 11, 10, 0, 0 }, true), Run({ 2024, 3, 9, 23, 59, 59 }, { "10-3 ○ 1.5" }) } });
    return source;
}

// The class's rows, as the window and the commands figure them.
std::vector<PupilFigures> Rows(const ReportSource& source)
{
    std::vector<PupilFigures> rows;
    for (const ReportPupil& pupil : source.pupils)
        rows.push_back(FiguresOf(pupil.runs, source.period));
    return rows;
}

// TMPDIR pointed at a folder of the test's for as long as it lives, so that the test sees any
// scratch file the writer leaves.
class ScopedTmpDir {
public:
    explicit ScopedTmpDir(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpDir()
    {
        if (m_old)
            ::setenv("TMPDIR", m_old->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_old;
};

class WorkbookTest : public ::testing::Test {
protected:
    WorkbookTest() { std::filesystem::create_directory(scratch); }

    // What the reader finds in the workbook, one line a row.
    static std::vector<std::string> ReadBack(const std::string& path)
    {
        const WorkbookRead read = ReadWorkbook(path);
        EXPECT_EQ(read.status, 0) << read.output;
        return read.lines;
    }

    TempDir dir;
    const std::string scratch = dir.File("tmp");
    ScopedTmpDir tmp { scratch };
};

TEST_F(WorkbookTest, EveryRunAndAnswerReadsBackWithItsType)
{
    const std::string out = dir.File("きろく.xlsx");
    const auto counts = WriteWorkbook(out, Class(), Rows(Class()));
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->chosen, 3U);
    EXPECT_EQ(counts->pupils, 2U);
    EXPECT_EQ(counts->runs, 5U);
    EXPECT_EQ(counts->uncounted, 2U);
    EXPECT_EQ(counts->answers, 4U);
    EXPECT_EQ(
        WorkbookCountsText(*counts), "3 人（記録のある人 2 人）、記録 5 回（数えられない記録 2 回を含む）、問題 4 問");

    const std::vector<std::string> lines = ReadBack(out);
    const std::vector<std::string> expected = {
        // The class as its table has it, a pupil a row in the list's order, figures as numbers.
        "sheet クラス frozen=A2 printed=landscape fit=1x0 titles=$1:$1",
        "widths 9 9 9 19 9 9 15 21 27",
        "s:名前\ts:回数\ts:問題\ts:最後の記録\ts:正答率\ts:変化\ts:中央値（秒）\ts:よくまちがえる問題\ts:備考",
        "s:たろう\tn:2\tn:3\td:2024-03-10 09:00:00\tn:0.6666666666666667[0%]\tn:-50[+0;-0;0]\tn:2.5[0.0]\ts:3+4"
        "\ts:読めない記録 1",
        "s:じろう\tn:0\tn:0\t-\t-\t-\t-\t-\t-",
        "s:はなこ\tn:1\tn:1\td:2024-03-11 10:00:00\tn:1[0%]\t-\tn:1.5[0.0]\t-\ts:書き込み中 1",
        "sheet 記録 frozen=A2 printed=landscape fit=1x0 titles=$1:$1",
        "widths 9 22 9 12 9 15 13 43",
        "s:名前\ts:日時\ts:問題\ts:1回で正解\ts:正答率\ts:中央値（秒）\ts:合計（秒）\ts:備考",
        "s:たろう\td:2024-03-08 08:30:15\tn:1\tn:1\tn:1[0%]\tn:1[0.0]\tn:1[0.0]\t-",
        "s:たろう\td:2024-03-09 13:00:00\t-\t-\t-\t-\t-\ts:読めません：結果ファイルの見出しがありません"
        "（kekka20240309130000.csv）",
        "s:たろう\td:2024-03-10 09:00:00\tn:2\tn:1\tn:0.5[0%]\tn:3.25[0.0]\tn:6.5[0.0]\t-",
        "s:はなこ\td:2024-03-09 23:59:59\tn:1\tn:1\tn:1[0%]\tn:1.5[0.0]\tn:1.5[0.0]\t-",
        "s:はなこ\td:2024-03-11 10:00:00\t-\t-\t-\t-\t-\ts:書き込み中（kekka20240311100000.csv）",
        "sheet 問題ごと frozen=A2 printed=landscape fit=1x0 titles=$1:$1",
        "widths 9 22 9 9 9 7 9",
        "s:名前\ts:日時\ts:回数\ts:問題\ts:答え\ts:結果\ts:時間",
        "s:たろう\td:2024-03-08 08:30:15\tn:1\ts:1+1\tn:2\ts:○\tn:1[0.0]",
        "s:たろう\td:2024-03-10 09:00:00\tn:1\ts:12-5\tn:7\ts:○\tn:2.5[0.0]",
        "s:たろう\td:2024-03-10 09:00:00\tn:2\ts:3+4\tn:7\ts:×\tn:4[0.0]",
        "s:はなこ\td:2024-03-09 23:59:59\tn:1\ts:10-3\tn:7\ts:○\tn:1.5[0.0]",
    };
    EXPECT_EQ(lines, expected);
}

// One pupil's folder, or one pupil chosen in a class: no sheet of the class, and the figures given
// are not asked for. A class needs a row for each pupil.
TEST_F(WorkbookTest, OnlyAClassHasItsSheet)
{
    ReportSource one = Class();
    one.ofClass = false;
    one.pupils.resize(1);
    const std::string out = dir.File("one.xlsx");
    const auto counts = WriteWorkbook(out, one, {});
    ASSERT_TRUE(counts);
    EXPECT_EQ(
        WorkbookCountsText(*counts), "1 人（記録のある人 1 人）、記録 3 回（数えられない記録 1 回を含む）、問題 3 問");
    const std::vector<std::string> lines = ReadBack(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "sheet 記録 frozen=A2 printed=landscape fit=1x0 titles=$1:$1");
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("sheet "); }), 2);
    EXPECT_THROW(WriteWorkbook(out, Class(), Rows(one)), std::invalid_argument);
}

// A write that fails or is cancelled leaves the path as it was, and no scratch file anywhere.
TEST_F(WorkbookTest, AWorkbookNotWrittenLeavesNothingBehind)
{
    WriteBytes(dir.File("a file"), "");
    WriteBytes(dir.File("kept.xlsx"), "the workbook before");
    struct Case {
        const char* what;
        std::string path;
        int error; // the IoError's errno; 0 for none
    };
    const Case cases[] = {
        { "a missing folder", dir.File("no such folder/out.xlsx"), ENOENT },
        { "a path through a regular file", dir.File("a file/out.xlsx"), ENOTDIR },
    };
    const std::vector<std::string> entries = dir.Entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            WriteWorkbook(c.path, Class(), Rows(Class()));
            ADD_FAILURE() << "written";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Errno(), c.error);
        }
        EXPECT_EQ(dir.Entries(), entries);
        EXPECT_TRUE(std::filesystem::is_empty(scratch));
    }

    EXPECT_FALSE(WriteWorkbook(dir.File("kept.xlsx"), Class(), Rows(Class()), [](std::size_t done, std::size_t) {
        return done < 2; // cancelled part-way
    }));
    EXPECT_EQ(ReadBytes(dir.File("kept.xlsx")), "the workbook before");
    EXPECT_EQ(dir.Entries(), entries);
    EXPECT_TRUE(std::filesystem::is_empty(scratch));

    // No scratch folder to make the workbook in: the library's trouble, worded, the path untouched.
    const ScopedTmpDir missing(dir.File("no such folder"));
    EXPECT_THROW(WriteWorkbook(dir.File("kept.xlsx"), Class(), Rows(Class())), WorkbookError);
    EXPECT_EQ(ReadBytes(dir.File("kept.xlsx")), "the workbook before");
    EXPECT_EQ(dir.Entries(), entries);
}

TEST_F(WorkbookTest, AWorkbookReplacesTheFileALinkPointsAt)
{
    WriteBytes(dir.File("old.xlsx"), "the workbook before");
    std::filesystem::create_symlink("old.xlsx", dir.File("link.xlsx"));
    ASSERT_TRUE(WriteWorkbook(dir.File("link.xlsx"), Class(), Rows(Class())));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.xlsx")));
    EXPECT_EQ(ReadBytes(dir.File("old.xlsx")).substr(0, 2), "PK"); // a zip, as every .xlsx is
    EXPECT_EQ(ReadBack(dir.File("link.xlsx")).size(), 6U + 15U);
    EXPECT_TRUE(std::filesystem::is_empty(scratch));
}

} // namespace
