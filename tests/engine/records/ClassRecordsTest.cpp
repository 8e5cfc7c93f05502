// Every pupil's runs read from the class folder: the list's pupils in its order, then the folders
// of results that have no name in it.
#include "engine/records/ClassRecords.h"

#include "engine/formats/ClassList.h"
#include "tests/engine/records/ResultsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ClassFolderTest : public ::testing::Test {
protected:
    ClassFolderTest() { platform.now = { 2024, 3, 13, 10, 0, 0 }; }

    // A results file in a pupil's folder, made some time before now so that it is not being written.
    void Run(const std::string& folder, const LocalDateTime& when, const std::vector<std::string>& rows)
    {
        std::filesystem::create_directories(dir.File(folder));
        const std::string path = dir.File(folder) + "/kekka" + ResultsStamp(when) + ".csv";
        WriteBytes(path, ResultsOf(rows));
        SetModified(path, EpochSeconds(platform.now) - 3600);
    }
    // The pupils as "name:runs", unlisted ones marked "*".
    static std::string Pupils(const ClassRecords& records)
    {
        std::string text;
        for (const PupilRecords& p : records.pupils)
            text += (text.empty() ? "" : " ") + p.name + (p.listed ? "" : "*") + ":" + std::to_string(p.runs.size());
        return text;
    }

    TempDir dir;
    TestPlatform platform;
    ScopedPlatform scoped { platform };
};

// Pupils of the list in its order, with runs or none; folders of results without a name in the list
// under their own names, after them; other folders and files left out.
TEST_F(ClassFolderTest, ListedPupilsInOrderThenTheFoldersNotInTheList)
{
    WriteClassList(dir.Path(), { "佐藤", "鈴木", "高橋", "Taro", "伊藤" });
    Run("佐藤", { 2024, 3, 12, 9, 0, 0 }, { "1+1 ○ 1.0" });
    Run("佐藤", { 2024, 3, 11, 9, 0, 0 }, { "1+1 × 1.0" });
    std::filesystem::create_directory(dir.File("高橋")); // an empty folder: a pupil without runs
    Run("taro", { 2024, 3, 12, 9, 0, 0 }, { "2+2 ○ 1.0" }); // made where names ignore case
    Run("山田", { 2024, 3, 1, 9, 0, 0 }, { "3+3 ○ 1.0" }); // taken off the list
    Run("中村", { 2024, 3, 1, 9, 0, 0 }, { "3+3 ○ 1.0" });
    Run("中村", { 2024, 3, 2, 9, 0, 0 }, { "3+3 ○ 1.0" });
    std::filesystem::create_directory(dir.File("ドリル")); // the teacher's drills, no results
    WriteBytes(dir.File("ドリル/まちがい20240301.csv"), "1,+,1\r\n");
    Run(".sync", { 2024, 3, 1, 9, 0, 0 }, { "3+3 ○ 1.0" }); // a sync tool's hidden folder
    WriteBytes(dir.File("メモ.txt"), "x");
    // A pupil's folder kept elsewhere and linked in.
    TempDir elsewhere;
    WriteBytes(elsewhere.File("kekka20240305090000.csv"), ResultsOf({ "4+4 ○ 1.0" }));
    SetModified(elsewhere.File("kekka20240305090000.csv"), EpochSeconds(platform.now) - 3600);
    std::filesystem::create_directory_symlink(elsewhere.Path(), dir.File("伊藤"));

    const auto records = ReadClassRecords(dir.Path());
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(Pupils(*records), "佐藤:2 鈴木:0 高橋:0 Taro:1 伊藤:1 中村*:2 山田*:1");
    // The linked folder's runs are read, and where it leads is said: no new run goes there.
    for (const PupilRecords& pupil : records->pupils)
        EXPECT_EQ(pupil.outside, pupil.name == "伊藤" ? std::filesystem::canonical(elsewhere.Path()).string() : "")
            << pupil.name;
    EXPECT_EQ(records->pupils[0].runs[0]->when.day, 12) << "newest first";
    EXPECT_EQ(records->listError, "");

    // Without a class list, every folder of results is one not in it.
    std::filesystem::remove(dir.File(kClassListName));
    EXPECT_EQ(Pupils(ReadClassRecords(dir.Path()).value()), "taro*:1 中村*:2 伊藤*:1 佐藤*:2 山田*:1");
}

TEST_F(ClassFolderTest, ProgressOverEveryFileAndTheCacheAcrossTheClass)
{
    WriteClassList(dir.Path(), { "a", "b" });
    for (int i = 0; i < 300; ++i)
        Run(i % 2 == 0 ? "a" : "b", { 2024, 3, 1 + i % 28, 8 + i / 28, 0, 0 }, { "1+1 ○ 1.0" });
    Run("c", { 2024, 3, 1, 9, 0, 0 }, { "1+1 ○ 1.0" });
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    RecordsCache cache;
    const auto first = ReadClassRecords(
        dir.Path(),
        [&calls](std::size_t done, std::size_t total) {
            calls.emplace_back(done, total);
            return true;
        },
        &cache);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(calls.front(), std::make_pair(std::size_t { 0 }, std::size_t { 301 }));
    EXPECT_EQ(calls.back(), std::make_pair(std::size_t { 301 }, std::size_t { 301 }));
    EXPECT_EQ(cache.LastRead().read, 301u);

    Run("b", { 2024, 3, 12, 23, 0, 0 }, { "2+2 ○ 1.0" });
    const auto second = ReadClassRecords(dir.Path(), {}, &cache);
    EXPECT_EQ(cache.LastRead().read, 1u);
    EXPECT_EQ(cache.LastRead().kept, 301u);
    EXPECT_EQ(second->pupils[1].runs.size(), 151u);
    EXPECT_FALSE(ReadClassRecords(
        dir.Path(), [](std::size_t, std::size_t) { return false; }, &cache)
                     .has_value());
}

} // namespace
