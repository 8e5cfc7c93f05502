// The records read back from the results files, folder by folder, and the cache that keeps them
// between reads.
#include "engine/records/Records.h"
#include "engine/base/Cp932.h"
#include "engine/base/Platform.h"
#include "engine/quiz/QuizState.h"
#include "engine/quiz/Results.h"
#include "tests/engine/records/ResultsFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace {

class RecordsFolderTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& bytes) { WriteBytes(dir.File(name), bytes); }
    std::vector<RunRecord> Read()
    {
        std::vector<RunRecord> copies;
        if (const auto runs = ReadRecords(dir.Path())) {
            for (const RunPtr& run : *runs)
                copies.push_back(*run);
        }
        return copies;
    }
    TempDir dir;
};

TEST_F(RecordsFolderTest, ReadsEveryResultsFileNewestFirstAndListsTheUnreadable)
{
    Write("kekka20240309140507.csv", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }));
    Write("kekka20240309140507_2.csv", ResultsBytes({ kHeader, "1,5-5,0,×,1.0" }));
    Write("kekka20240310080000.csv", "");
    Write("kekka20231231235959.csv", ResultsBytes({ kHeader, "1,1+1,2,○,0.5", "2,2+2,4,○,0.7" }));
    Write("kekka20240309140507_10.csv", "name,score\r\n");
    Write("足し算.csv", "1,+,1\r\n");
    Write("kekka.csv", ResultsBytes({ kHeader }));
    std::filesystem::create_directory(dir.File("kekka20240401000000.csv"));
    Write("kekka20240402000000.csv", "");
    std::filesystem::resize_file(dir.File("kekka20240402000000.csv"), 2u << 20); // sparse, far over any run
    std::filesystem::create_symlink(dir.File("gone"), dir.File("kekka20240403000000.csv"));

    const std::vector<RunRecord> runs = Read();
    std::vector<std::string> seen;
    for (const RunRecord& run : runs)
        seen.push_back(run.name + " " + (run.error.empty() ? Describe(run.answers) : run.error));
    EXPECT_EQ(seen,
        (std::vector<std::string> {
            "kekka20240403000000.csv ファイルが見つかりません",
            "kekka20240402000000.csv ファイルが大きすぎます",
            "kekka20240401000000.csv ファイルではなくフォルダーです",
            "kekka20240310080000.csv 空のファイルです",
            "kekka20240309140507_10.csv 結果ファイルの見出し（回数,問題,答え,結果,時間）がありません",
            "kekka20240309140507_2.csv 5-5 × 1.0",
            "kekka20240309140507.csv 3+4 ○ 2.5",
            "kekka20231231235959.csv 1+1 ○ 0.5, 2+2 ○ 0.7",
        }));
    EXPECT_EQ(runs[5].when.hour, 14);
    EXPECT_EQ(runs[5].suffix, 2);
    EXPECT_TRUE(ReadRecords(dir.File("missing/")).value().empty());
}

TEST_F(RecordsFolderTest, ReadsBackWhatTheReportWrites)
{
    TestPlatform platform;
    platform.programFolder = dir.Path();
    ScopedPlatform scoped(platform);
    ResetQuizState();
    user.output = true;
    user.current = 4;
    user.problems[1] = { 3, 4, "+", 2.5f, true };
    user.problems[2] = { 12, 5, "-", 0.35f, false };
    user.problems[3] = { 0, 0, "+", 75.0f, true };
    struct NoList : ResultsView {
        void ClearRows() override { }
        void AddRow(
            const std::string&, const std::string&, const std::string&, const std::string&, const std::string&) override
        {
        }
    } view;
    BuildResults(view);
    BuildResults(view);
    EXPECT_EQ(System().ResultsFolder(), dir.Path());

    const std::vector<RunRecord> runs = Read();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].name, "kekka20240309140507_2.csv");
    EXPECT_EQ(runs[0].error, "");
    EXPECT_EQ(Describe(runs[0].answers), "3+4 ○ 2.5, 12-5 × 0.3, 0+0 ○ 75.0");
}

TEST_F(RecordsFolderTest, ProgressAndCancel)
{
    for (int i = 0; i < 600; ++i)
        Write("kekka" + std::to_string(2000 + i) + "0309140507.csv", ResultsBytes({ kHeader }));
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    const auto runs = ReadRecords(dir.Path(), [&calls](std::size_t done, std::size_t total) {
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(runs.has_value());
    EXPECT_EQ(runs->size(), 600u);
    EXPECT_EQ(calls.front(), std::make_pair(std::size_t { 0 }, std::size_t { 600 }));
    EXPECT_EQ(calls.back(), std::make_pair(std::size_t { 600 }, std::size_t { 600 }));
    EXPECT_LE(calls.size(), 5u) << "every few hundred files, not every file";
    EXPECT_FALSE(ReadRecords(dir.Path(), [](std::size_t done, std::size_t) { return done < 256; }).has_value());
}

// A results file is being written when it was modified within a few seconds of now, either side (a
// share's clock may run ahead), whether it is cut short or ends in a line end: a slow writer writes a
// line at a time. After that a file cut short is broken, and a whole one fine; one stopped before its
// first answer is listed but counts in no figure.
struct WritingCase {
    const char* name;
    std::string bytes;
    std::int64_t age; // seconds from the file's modification to now
    const char* state; // "fine", "being written", "broken" or "no answer"
};

const WritingCase kWritings[] = {
    { "cut inside a row, just now", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }) + "2,5-", 0, "being written" },
    { "cut inside a row, 9 s ago", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }) + "2,5-", 9, "being written" },
    { "cut inside a row, 10 s ago", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }) + "2,5-", 10, "broken" },
    { "cut inside a row, an hour ago", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }) + "2,5-", 3600, "broken" },
    { "cut, on a share whose clock is 9 s ahead", ResultsBytes({ kHeader }) + "1,3", -9, "being written" },
    { "cut, on a share whose clock is 10 s ahead", ResultsBytes({ kHeader }) + "1,3", -10, "broken" },
    { "cut, dated a year ahead", ResultsBytes({ kHeader }) + "1,3", -366 * 86400, "broken" },
    { "cut inside the header, just now", Utf8ToCp932("回数,問題").value(), 1, "being written" },
    { "created and nothing written yet", "", 2, "being written" },
    { "empty and old", "", 60, "broken" },
    { "cut before the last LF", ResultsBytes({ kHeader }) + "1,3+4,7,\x81\x9B,2.5\r", 3, "being written" },
    { "whole, just now", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }), 0, "being written" },
    { "whole, 9 s ago", ResultsBytes({ kHeader, "1,3+4,7,○,2.5", "2,5-5,0,○,1.0" }), 9, "being written" },
    { "whole, on a share whose clock is 9 s ahead", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }), -9, "being written" },
    { "whole, 10 s ago", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }), 10, "fine" },
    { "whole, dated a year ahead", ResultsBytes({ kHeader, "1,3+4,7,○,2.5" }), -366 * 86400, "fine" },
    { "the header alone, just now", ResultsBytes({ kHeader }), 1, "being written" },
    { "the header alone, an hour ago", ResultsBytes({ kHeader }), 3600, "no answer" },
    { "whole but foreign, just now", "name,score\r\n", 1, "broken" },
    { "a whole line that is no result's, just now", ResultsBytes({ kHeader, "1,3+4" }), 1, "broken" },
};

TEST_F(RecordsFolderTest, AFileCutShortAndJustModifiedIsBeingWritten)
{
    TestPlatform platform;
    platform.now = { 2024, 3, 9, 14, 5, 7 };
    ScopedPlatform scoped(platform);
    for (const WritingCase& c : kWritings) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("kekka20240309140500.csv");
        Write("kekka20240309140500.csv", c.bytes);
        SetModified(path, EpochSeconds(platform.now) - c.age, 500'000'000);
        const std::vector<RunRecord> runs = Read();
        ASSERT_EQ(runs.size(), 1u);
        const RunRecord& run = runs[0];
        EXPECT_EQ(run.beingWritten    ? "being written"
                : !run.error.empty()  ? "broken"
                : run.answers.empty() ? "no answer"
                                      : "fine",
            std::string(c.state))
            << run.error;
        EXPECT_EQ(Counts(run), std::string(c.state) == "fine") << "only a whole file with answers counts";
        EXPECT_EQ(RunNote(run).empty(), Counts(run)) << "a run that does not count says why";
    }
}

// A results file this program has just written and closed is whole at once: the run a pupil has just
// finished counts when the teacher looks at once. The same bytes copied in by another writer at the
// same moment may still be growing, and so may the file once something else has touched it.
TEST_F(RecordsFolderTest, AFileWrittenHereIsWholeAtOnce)
{
    TestPlatform platform;
    ScopedPlatform scoped(platform);
    const std::string mine
        = WriteResultsFile(dir.Path(), { 2024, 3, 9, 14, 5, 7 }, { { "1", "3+4", "7", "○", "2.5" } });
    const PathStamp written = StampOf(mine).value();
    std::tm local {};
    const std::time_t at = written.seconds;
    ASSERT_NE(::localtime_r(&at, &local), nullptr);
    platform.now = { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec };
    const std::string copied = dir.File("kekka20240309140508.csv");
    std::filesystem::copy_file(mine, copied);
    SetModified(copied, written.seconds, written.nanoseconds);
    const auto states = [this] {
        std::string text;
        for (const RunRecord& run : Read())
            text += run.name + (Counts(run) ? " counts" : run.beingWritten ? " being written" : " broken") + "\n";
        return text;
    };
    EXPECT_EQ(states(), "kekka20240309140508.csv being written\nkekka20240309140507.csv counts\n");
    SetModified(mine, written.seconds - 1, written.nanoseconds);
    EXPECT_EQ(states(), "kekka20240309140508.csv being written\nkekka20240309140507.csv being written\n");
}

// A file that grows while it is read is being written, though the bytes read end at a line's end.
TEST_F(RecordsFolderTest, AFileThatGrowsWhileItIsReadIsBeingWritten)
{
    // /proc files are sized 0 and read to their end, as a file that grew is; this one ends in LF.
    const std::string path = dir.File("kekka20240309140500.csv");
    std::filesystem::create_symlink("/proc/self/status", path);
    struct stat info { };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    std::tm local {};
    ASSERT_NE(::localtime_r(&info.st_mtim.tv_sec, &local), nullptr);
    TestPlatform platform;
    platform.now = { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec };
    ScopedPlatform scoped(platform);
    const std::vector<RunRecord> runs = Read();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].beingWritten) << runs[0].error;
    EXPECT_FALSE(runs[0].error.empty());
}

// The cache gives back the runs of the files whose size and modification time have not changed,
// reads the others, and forgets the files gone.
// Two machines that made a run under one name while their synced folder was apart: the sync service
// keeps one under the name and the other as its conflict copy. Each is a run, ordered after the
// name's and kept apart in the cache; the service's temporary files are no runs, and a file it
// moves aside between the listing and the read is gone, not unreadable.
TEST_F(RecordsFolderTest, ASyncServicesConflictCopiesAreRunsOfTheirOwn)
{
    TestPlatform platform;
    platform.now = { 2024, 3, 9, 14, 5, 7 };
    ScopedPlatform scoped(platform);
    const std::int64_t old = EpochSeconds(platform.now) - 3600;
    const std::string names[] = {
        "kekka20240301090000.csv",
        "kekka20240301090000.sync-conflict-20240301-093000-ABCDEFG.csv",
        "kekka20240301090000 (conflicted copy 2024-03-01 093000).csv",
        "kekka20240301090000 (先生's conflicted copy 2024-03-01).csv",
        "kekka20240301090000-PC-ROOM2.csv",
        "kekka20240301090000_2.csv",
    };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        Write(names[i], ResultsOf({ std::to_string(i + 1) + "+1 ○ 1.0" }));
        SetModified(dir.File(names[i]), old);
    }
    for (const char* temporary :
        { ".syncthing.kekka20240301090000.csv.tmp", "~kekka20240301090000.csv.tmp", ".~lock.kekka20240301090000.csv#" })
        Write(temporary, ResultsOf({ "9+9 ○ 1.0" }));
    Write("kekka20240302090000.csv", ResultsOf({ "7+7 ○ 1.0" }));
    const auto describe = [](const std::optional<std::vector<RunPtr>>& runs) {
        std::string text;
        for (const RunPtr& run : runs.value())
            text += Describe(run->answers).substr(0, 3) + (run->error.empty() ? " " : "! ");
        return text;
    };
    RecordsCache cache;
    // The newest run is moved aside once the folder is listed.
    const auto first = ReadRecords(
        dir.Path(),
        [this](std::size_t done, std::size_t) {
            if (done == 0)
                std::filesystem::remove(dir.File("kekka20240302090000.csv"));
            return true;
        },
        &cache);
    // Newest first: _2, then the conflict copies (by their marks), then the file of the name.
    EXPECT_EQ(describe(first), "6+1 2+1 5+1 4+1 3+1 1+1 ");
    EXPECT_EQ(cache.LastRead().read, 7u);
    const auto again = ReadRecords(dir.Path(), {}, &cache);
    EXPECT_EQ(describe(again), describe(first));
    EXPECT_EQ(cache.LastRead().read, 0u) << "each copy found under its own name in the cache";
    for (std::size_t i = 0; i < again->size(); ++i)
        EXPECT_EQ((*again)[i].get(), (*first)[i].get());
}

TEST_F(RecordsFolderTest, TheCacheReadsOnlyWhatChanged)
{
    TestPlatform platform;
    platform.now = { 2024, 3, 9, 14, 5, 7 };
    ScopedPlatform scoped(platform);
    const std::int64_t now = EpochSeconds(platform.now);
    const auto write = [&](const std::string& name, const std::vector<std::string>& rows, std::int64_t age) {
        Write(name, ResultsOf(rows));
        SetModified(dir.File(name), now - age);
    };
    write("kekka20240301090000.csv", { "1+1 ○ 1.0" }, 3600);
    write("kekka20240302090000.csv", { "2+2 ○ 1.0" }, 3600);
    write("kekka20240303090000.csv", { "3+3 × 1.0" }, 3600);
    write("kekka20240304090000.csv", { "4+4 ○ 1.0" }, 3600);
    RecordsCache cache;
    const auto describe = [](const std::optional<std::vector<RunPtr>>& runs) {
        std::string text;
        for (const RunPtr& run : runs.value())
            text += run->name.substr(11, 2) + ":" + std::to_string(run->answers.size()) + " ";
        return text;
    };
    const auto counts = [&cache] {
        return std::to_string(cache.LastRead().read) + " read, " + std::to_string(cache.LastRead().kept) + " kept";
    };

    const auto first = ReadRecords(dir.Path(), {}, &cache);
    EXPECT_EQ(describe(first), "04:1 03:1 02:1 01:1 ");
    EXPECT_EQ(counts(), "4 read, 0 kept");
    EXPECT_EQ(cache.Size(), 4u);

    const auto again = ReadRecords(dir.Path(), {}, &cache);
    EXPECT_EQ(counts(), "0 read, 4 kept");
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ((*again)[i].get(), (*first)[i].get()) << "the very run, not a new read of it";

    // A file that grew, one with the same size and another modification time, one new, one gone.
    write("kekka20240301090000.csv", { "1+1 ○ 1.0", "5+5 ○ 1.0" }, 3600);
    write("kekka20240302090000.csv", { "2+2 × 1.0" }, 3599);
    write("kekka20240305090000.csv", { "6+1 ○ 1.0" }, 60);
    std::filesystem::remove(dir.File("kekka20240304090000.csv"));
    const auto changed = ReadRecords(dir.Path(), {}, &cache);
    EXPECT_EQ(describe(changed), "05:1 03:1 02:1 01:2 ");
    EXPECT_EQ(counts(), "3 read, 1 kept");
    EXPECT_FALSE((*changed)[2]->answers[0].firstTry) << "the rewritten file's own answer";
    EXPECT_EQ(cache.Size(), 4u) << "the removed file is forgotten";

    // A file being written is read again at every read, until it is whole.
    Write("kekka20240306090000.csv", ResultsBytes({ kHeader }) + "1,7");
    SetModified(dir.File("kekka20240306090000.csv"), now - 1);
    ReadRecords(dir.Path(), {}, &cache);
    const auto writing = ReadRecords(dir.Path(), {}, &cache);
    EXPECT_EQ(counts(), "1 read, 4 kept");
    EXPECT_TRUE(writing->front()->beingWritten);
    write("kekka20240306090000.csv", { "7+1 ○ 1.0" }, kBeingWrittenSeconds);
    const auto written = ReadRecords(dir.Path(), {}, &cache);
    EXPECT_EQ(counts(), "1 read, 4 kept");
    EXPECT_FALSE(written->front()->beingWritten);
    EXPECT_EQ(written->front()->answers.size(), 1u);
    ReadRecords(dir.Path(), {}, &cache);
    EXPECT_EQ(counts(), "0 read, 5 kept");
}

// Folders a, b and c, each with this many runs of one answer, from 1 March 2024 at 9:00 a day on.
std::vector<std::string> FoldersOfRuns(const TempDir& dir, int runs)
{
    std::vector<std::string> folders;
    for (const char* name : { "a", "b", "c" }) {
        folders.push_back(dir.File(name) + "/");
        std::filesystem::create_directory(folders.back());
        for (int i = 0; i < runs; ++i) {
            const std::string path
                = folders.back() + "kekka" + ResultsStamp({ 2024, 3, 1 + i % 28, 9 + i / 28, 0, 0 }) + ".csv";
            WriteBytes(path, ResultsOf({ "1+1 ○ 1.0" }));
            SetModified(path, std::time(nullptr) - 86400); // not being written
        }
    }
    return folders;
}

// The cache keeps the folders of the last whole read: a read cancelled part-way keeps the folders
// it finished, and loses nothing it held.
TEST(RecordsCacheTest, KeepsTheFoldersOfTheLastRead)
{
    TempDir dir;
    const std::vector<std::string> folders = FoldersOfRuns(dir, 20);
    for (int i = 20; i < 300; ++i) {
        const std::string path
            = folders[2] + "kekka" + ResultsStamp({ 2024, 3, 1 + i % 28, 9 + i / 28, 0, 0 }) + ".csv";
        WriteBytes(path, ResultsOf({ "1+1 ○ 1.0" }));
        SetModified(path, std::time(nullptr) - 86400); // not being written
    }
    RecordsCache cache;
    // Cancelled at the 256th file, in the third folder: the first two, read to their ends by then,
    // are kept.
    EXPECT_FALSE(ReadFolders(
        folders, [](std::size_t done, std::size_t) { return done < 256; }, &cache)
                     .has_value());
    EXPECT_EQ(cache.Size(), 40u);
    const auto all = ReadFolders(folders, {}, &cache);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 3u);
    EXPECT_EQ(cache.LastRead().kept, 40u);
    EXPECT_EQ(cache.LastRead().read, 300u);
    EXPECT_EQ(cache.Size(), 340u);
    ReadRecords(folders[1], {}, &cache);
    EXPECT_EQ(cache.LastRead().kept, 20u);
    EXPECT_EQ(cache.Size(), 20u) << "only the folder read last";
}

// A folder in which every file counted, and which has not changed for a while, is taken as the
// cache has it until a file comes or goes there, which changes the folder's own time; one that
// changed moments ago, one dated ahead of this machine's clock, and one holding a file that does not
// count are looked into file by file each time.
TEST(RecordsCacheTest, AFolderThatHasNotChangedIsTakenWhole)
{
    TempDir dir;
    const std::vector<std::string> folders = FoldersOfRuns(dir, 3);
    const auto clockAt = [](std::int64_t fromNow) {
        const std::time_t at = std::time(nullptr) + fromNow;
        std::tm local {};
        ::localtime_r(&at, &local);
        return LocalDateTime { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
            local.tm_sec };
    };
    TestPlatform platform;
    platform.now = clockAt(60);
    ScopedPlatform scoped(platform);
    RecordsCache cache;
    const auto read = [&] {
        const auto runs = ReadFolders(folders, {}, &cache);
        std::size_t count = 0;
        for (const auto& folder : runs.value())
            count += folder.size();
        const RecordsCache::Counts& c = cache.LastRead();
        return std::to_string(count) + " runs: " + std::to_string(c.read) + " read, " + std::to_string(c.kept)
            + " kept, " + std::to_string(c.listed) + " folders looked into";
    };
    EXPECT_EQ(read(), "9 runs: 9 read, 0 kept, 3 folders looked into");
    EXPECT_EQ(read(), "9 runs: 0 read, 9 kept, 0 folders looked into");
    // Files copied in keep the times they had: the folder's own time is what changes.
    const auto copyIn = [](const std::string& path, const std::string& bytes) {
        WriteBytes(path, bytes);
        SetModified(path, std::time(nullptr) - 86400);
    };
    copyIn(folders[1] + "kekka20240304090000.csv", ResultsOf({ "1+1 ○ 1.0" }));
    EXPECT_EQ(read(), "10 runs: 1 read, 9 kept, 1 folders looked into");
    std::filesystem::remove(folders[2] + "kekka20240301090000.csv");
    EXPECT_EQ(read(), "9 runs: 0 read, 9 kept, 1 folders looked into");
    EXPECT_EQ(read(), "9 runs: 0 read, 9 kept, 0 folders looked into");

    // A file that does not count keeps its folder looked into.
    copyIn(folders[2] + "kekka20240305090000.csv", "name,score\r\n");
    EXPECT_EQ(read(), "10 runs: 1 read, 9 kept, 1 folders looked into");
    EXPECT_EQ(read(), "10 runs: 0 read, 10 kept, 1 folders looked into");
    std::filesystem::remove(folders[2] + "kekka20240305090000.csv");

    // Changed moments ago (c, and a now): either may change again within the same tick of its clock.
    platform.now = clockAt(0);
    copyIn(folders[0] + "kekka20240306090000.csv", ResultsOf({ "1+1 ○ 1.0" }));
    EXPECT_EQ(read(), "10 runs: 1 read, 9 kept, 2 folders looked into");
    EXPECT_EQ(read(), "10 runs: 0 read, 10 kept, 2 folders looked into");
    // Dated ahead of this machine's clock, as on a share whose clock runs ahead.
    platform.now = clockAt(-3600);
    cache = RecordsCache();
    EXPECT_EQ(read(), "10 runs: 10 read, 0 kept, 3 folders looked into");
    EXPECT_EQ(read(), "10 runs: 0 read, 10 kept, 3 folders looked into");
}

} // namespace
