// What a report covers: the pupils of a class folder or the one pupil of a results folder, each
// with their runs in the period; a folder that cannot be read is an error, never an empty report.
#include "engine/records/ReportSource.h"

#include "engine/base/FileIo.h"
#include "engine/formats/ClassList.h"
#include "engine/records/Period.h"
#include "tests/engine/records/ResultsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

class ReportSourceTest : public ::testing::Test {
protected:
    ReportSourceTest() { platform.now = { 2024, 3, 13, 10, 0, 0 }; }

    void Run(const std::string& folder, const LocalDateTime& when)
    {
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/kekka" + ResultsStamp(when) + ".csv";
        WriteBytes(path, ResultsOf({ "1+1 ○ 1.0" }));
        SetModified(path, EpochSeconds(platform.now) - 3600);
    }
    // The pupils as "name:runs", in order.
    static std::string Pupils(const ReportSource& source)
    {
        std::string text;
        for (const ReportPupil& p : source.pupils)
            text += (text.empty() ? "" : " ") + p.name + ":" + std::to_string(p.runs.size());
        return text;
    }

    TempDir dir;
    TestPlatform platform;
    ScopedPlatform scoped { platform };
};

TEST_F(ReportSourceTest, AClassFolderGivesEveryPupilWithTheRunsOfThePeriod)
{
    const std::string folder = dir.File("1年1組") + "/";
    std::filesystem::create_directories(folder);
    WriteClassList(folder, { "たろう", "はなこ" });
    Run(folder + "たろう", { 2024, 3, 1, 9, 0, 0 });
    Run(folder + "たろう", { 2024, 2, 28, 9, 0, 0 });
    Run(folder + "やまだ", { 2024, 3, 2, 9, 0, 0 }); // not in the list
    const Period march { Day { 2024, 3, 1 }, Day { 2024, 3, 31 } };

    const auto source = ReadReportSource(folder, march);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->ofClass);
    EXPECT_EQ(source->title, "1年1組");
    EXPECT_EQ(source->period, march);
    EXPECT_EQ(Pupils(*source), "たろう:1 はなこ:0 やまだ:1");
    EXPECT_EQ(Pupils(*ReadReportSource(folder, {})), "たろう:2 はなこ:0 やまだ:1");
}

TEST_F(ReportSourceTest, AResultsFolderIsOnePupilNamedAfterIt)
{
    for (const std::string ending : { "", "/" }) {
        SCOPED_TRACE("path ending in \"" + ending + "\"");
        const std::string folder = dir.File("けっか");
        Run(folder, { 2024, 3, 1, 9, 0, 0 });
        const auto source = ReadReportSource(folder + ending, {});
        ASSERT_TRUE(source);
        EXPECT_FALSE(source->ofClass);
        EXPECT_EQ(Pupils(*source), "けっか:1");
    }
}

TEST_F(ReportSourceTest, AFolderThatCannotBeListedIsAnErrorAndACancelIsNothing)
{
    EXPECT_THROW(ReadReportSource(dir.File("no such folder"), {}), IoError);
    WriteBytes(dir.File("a file"), "");
    EXPECT_THROW(ReadReportSource(dir.File("a file"), {}), IoError);
    Run(dir.File("r"), { 2024, 3, 1, 9, 0, 0 });
    EXPECT_FALSE(ReadReportSource(dir.File("r"), {}, [](std::size_t, std::size_t) { return false; }));
}

// A class list that is there and cannot be read makes no report of the folders alone, whatever
// stands at its name; the reason names the list. (The records window shows the folders with the
// same reason.)
TEST_F(ReportSourceTest, AClassListThatCannotBeReadIsAnError)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& list)> make;
        const char* why;
    };
    const Case cases[] = {
        { "a folder", [](const std::string& list) { std::filesystem::create_directory(list); },
            "ファイルではなくフォルダーです" },
        { "a file too large", [](const std::string& list) { WriteBytes(list, std::string((1 << 20) + 1, 'a')); },
            "大きすぎます" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir.File(c.what) + "/";
        Run(folder + "たろう", { 2024, 3, 1, 9, 0, 0 });
        c.make(ClassListPath(folder));
        try {
            ReadReportSource(folder, {});
            ADD_FAILURE() << "read";
        } catch (const ClassListError& e) {
            const std::string said = e.what();
            EXPECT_TRUE(said.starts_with(ClassListPath(folder) + " を読めません（")) << said;
            EXPECT_NE(said.find(c.why), std::string::npos) << said;
        }
    }
}

// Every page says the days a report covers: the period's own, an end it leaves open at the first
// or the last run of anyone in it; and how many pupils it is of, and how many of them have runs.
TEST_F(ReportSourceTest, TheDaysAndThePupilsOfAReport)
{
    const auto run = [](const LocalDateTime& when) {
        RunRecord r;
        r.when = when;
        return std::make_shared<const RunRecord>(std::move(r));
    };
    const RunPtr march2 = run({ 2024, 3, 2, 9, 0, 0 });
    const RunPtr march5 = run({ 2024, 3, 5, 23, 0, 0 });
    const RunPtr feb20 = run({ 2024, 2, 20, 8, 0, 0 });
    struct Case {
        const char* what;
        Period period;
        std::vector<std::vector<RunPtr>> pupils; // each newest first
        const char* days;
        const char* pupilsText;
    };
    const Case cases[] = {
        { "the period's own days, runs or not", { Day { 2024, 3, 1 }, Day { 2024, 3, 31 } }, { { march5 }, {} },
            "2024/03/01 〜 2024/03/31", "2 人（記録のある人 1 人）" },
        { "every run: from the first of anyone to the last", {}, { { march5, march2 }, { feb20 }, {} },
            "2024/02/20 〜 2024/03/05", "3 人（記録のある人 2 人）" },
        { "from a day on", { Day { 2024, 3, 1 }, std::nullopt }, { { march2 } }, "2024/03/01 〜 2024/03/02",
            "1 人（記録のある人 1 人）" },
        { "up to a day", { std::nullopt, Day { 2024, 3, 31 } }, { { march2 } }, "2024/03/02 〜 2024/03/31",
            "1 人（記録のある人 1 人）" },
        { "every run of nobody", {}, { {}, {} }, "全部", "2 人（記録のある人 0 人）" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportSource source;
        source.period = c.period;
        for (const auto& runs : c.pupils)
            source.pupils.push_back({ "x", runs });
        EXPECT_EQ(ReportDaysText(source), c.days);
        EXPECT_EQ(PupilsText(source), c.pupilsText);
    }
}

} // namespace
