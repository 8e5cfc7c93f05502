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

} // namespace
