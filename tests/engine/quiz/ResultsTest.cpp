#include "engine/quiz/Results.h"
#include "engine/base/FileIo.h"
#include "engine/formats/ClassList.h"
#include "engine/quiz/QuizState.h"
#include "engine/quiz/WaitingRuns.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RecordingViews.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

using Rows = std::vector<std::string>;

class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetQuizState();
        platform.programFolder = dir.Path();
        user.output = true;
    }
    void Answered(int slot, int left, const char* op, int right, int ms, bool firstTry)
    {
        Problem& p = user.problems[slot];
        p.left = left;
        p.op = op;
        p.right = right;
        p.seconds = static_cast<float>(ms / 1000.0);
        p.firstTry = firstTry;
    }
    std::string ResultsFile(const std::string& suffix = "") const
    {
        return dir.File("kekka20240309140507" + suffix + ".csv");
    }

    TempDir dir;
    TestPlatform platform;
    ScopedPlatform scoped { platform };
    RecordingResultsView view;
};

const std::string kHeaderBytes
    = "\x89\xF1\x90\x94,\x96\xE2\x91\xE8,\x93\x9A\x82\xA6,\x8C\x8B\x89\xCA,\x8E\x9E\x8A\xD4\r\n";

TEST_F(ResultsTest, RowsAndFileBytes)
{
    Answered(1, 3, "+", 4, 2500, true);
    Answered(2, 12, "-", 5, 350, false);
    Answered(3, 0, "+", 0, 2050, true);
    Answered(4, 1, "+", 1, 999, true); // on screen when Stop was pressed: not listed
    user.current = 4;
    platform.separator = ",";

    BuildResults(view);

    EXPECT_EQ(view.rows, (Rows { "1|3+4|7|○|2,5", "2|12-5|7|×|0,3", "3|0+0|0|○|2,0" }));
    EXPECT_EQ(ReadBytes(ResultsFile()),
        kHeaderBytes + "1,3+4,7,\x81\x9B,2.5\r\n2,12-5,7,\x81\x7E,0.3\r\n3,0+0,0,\x81\x9B,2.0\r\n");
}

TEST_F(ResultsTest, NoRowsGivesTheHeaderAlone)
{
    view.rows = { "old" };
    user.current = 1;
    BuildResults(view);
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(ReadBytes(ResultsFile()), kHeaderBytes);
    EXPECT_EQ(ReadBytes(ResultsFile()).size(), 26u) << "the header alone is 26 bytes";
}

TEST_F(ResultsTest, FiveHundredRows)
{
    for (int n = 1; n <= 500; ++n)
        Answered(n, n % 11, "+", 0, n, true);
    user.current = 501;
    BuildResults(view);
    ASSERT_EQ(view.rows.size(), 500u);
    EXPECT_EQ(view.rows.back(), "500|5+0|5|○|0.5");
}

TEST_F(ResultsTest, OutputOffWritesNothing)
{
    user.output = false;
    Answered(1, 1, "+", 1, 1000, true);
    user.current = 2;
    BuildResults(view);
    EXPECT_EQ(view.rows, (Rows { "1|1+1|2|○|1.0" }));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(ResultsTest, StampHasTwoDigitFields)
{
    EXPECT_EQ(ResultsStamp({ 2025, 1, 1, 9, 5, 7 }), "20250101090507");
    EXPECT_EQ(ResultsStamp({ 2024, 12, 31, 23, 59, 59 }), "20241231235959");
}

TEST_F(ResultsTest, NeverReplacesAnExistingFile)
{
    user.current = 1;
    WriteBytes(ResultsFile(), "keep");
    std::filesystem::create_directory(ResultsFile("_2"));
    BuildResults(view);
    BuildResults(view);
    EXPECT_EQ(ReadBytes(ResultsFile()), "keep");
    EXPECT_EQ(ReadBytes(ResultsFile("_3")), kHeaderBytes);
    EXPECT_EQ(ReadBytes(ResultsFile("_4")), kHeaderBytes);
}

TEST_F(ResultsTest, InstalledLayoutWritesToTheResultsFolder)
{
    platform.folders.results = dir.File("Documents/数遊帳/");
    std::filesystem::create_directories(platform.folders.results);
    Answered(1, 3, "+", 4, 2500, true);
    user.current = 2;

    BuildResults(view);

    EXPECT_EQ(
        ReadBytes(platform.folders.results + "kekka20240309140507.csv").substr(0, kHeaderBytes.size()), kHeaderBytes);
    EXPECT_FALSE(std::filesystem::exists(ResultsFile())) << "nothing beside the program";
}

TEST_F(ResultsTest, FailedCreateStillListsTheRun)
{
    struct CreateCase {
        const char* name;
        std::string folder;
        const char* text;
    };
    WriteBytes(dir.File("plain"), "");
    const CreateCase cases[] = {
        { "missing folder", dir.File("missing/"), "Invalid filename" },
        { "path through a file", dir.File("plain/"), "Invalid filename" },
        { "read-only file system", "/proc/", "" }, // the text depends on the kernel: checked below
    };
    Answered(1, 1, "+", 1, 1000, true);
    user.current = 2;
    for (const CreateCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform.programFolder = c.folder;
        view.rows = { "previous" };
        try {
            BuildResults(view);
            FAIL() << "no error";
        } catch (const IoError& e) {
            if (*c.text != '\0')
                EXPECT_STREQ(e.what(), c.text);
            else // /proc takes no new file: EACCES or ENOENT, by kernel
                EXPECT_TRUE(e.Errno() == EACCES || e.Errno() == ENOENT) << e.what();
        }
        EXPECT_EQ(view.rows, (Rows { "1|1+1|2|○|1.0" })) << "this run's rows, never the previous report's";
    }
}

TEST(RunResultsFolderTest, ThePupilsFolderMadeWhenNeeded)
{
    TempDir dir;
    TestPlatform platform;
    platform.programFolder = dir.Path();
    ScopedPlatform scoped(platform);
    EXPECT_EQ(RunResultsFolder("", ""), dir.Path()); // no class
    EXPECT_EQ(RunResultsFolder("", "たろう"), dir.Path()); // no class, a name all the same
    const std::string classFolder = dir.File("1-2");
    EXPECT_EQ(WhereRunResultsGo(classFolder, "たろう"), dir.File("1-2/たろう/"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("1-2"))) << "naming the folder makes nothing";
    // The share is not there (not mounted): the run's file cannot be written, and says so.
    EXPECT_THROW(RunResultsFolder(classFolder, "たろう"), IoError);
    // Its mount point without it: an empty folder of this machine, where no run goes.
    std::filesystem::create_directory(dir.File("1-2"));
    EXPECT_THROW(RunResultsFolder(classFolder, "たろう"), IoError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("1-2/たろう")));
    WriteBytes(dir.File("1-2/名簿.txt"), "\r\n");
    EXPECT_EQ(RunResultsFolder(classFolder, "たろう"), dir.File("1-2/たろう/"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("1-2/たろう")));
    EXPECT_EQ(RunResultsFolder(classFolder, "たろう"), dir.File("1-2/たろう/")); // there already
    EXPECT_EQ(RunResultsFolder(classFolder, ""), dir.Path()); // no pupil chosen
    EXPECT_EQ(WhereRunResultsGo(classFolder, ""), dir.Path());
    WriteBytes(dir.File("1-2/はなこ"), "a file in the way");
    EXPECT_THROW(RunResultsFolder(classFolder, "はなこ"), IoError);
}

// A pupil's folder that is a link: where it leads decides. Within the class folder it is the
// pupil's; out of it (another folder, the system's, the folder above the class, nothing) the class
// view says where, and no run is written there.
TEST_F(ResultsTest, ARunIsWrittenOnlyInsideTheClassFolder)
{
    namespace fs = std::filesystem;
    struct LinkCase {
        const char* name;
        const char* classFolder; // under the test's folder
        const char* linkTo; // what 1-2/たろう is a link to; "" for a folder of its own
        const char* outside; // what the class folder says of it: "" inside, "*" for the folder linked to
        const char* written; // "in the class", "outside" (refused) or "io error"
    };
    const LinkCase cases[] = {
        { "a folder of the class", "1-2", "", "", "in the class" },
        { "a link within the class", "1-2", "太郎", "", "in the class" },
        { "a link out and back in", "1-2", "../1-2/太郎", "", "in the class" },
        { "the class folder reached through a link", "class-link", "太郎", "", "in the class" },
        { "a link to another folder", "1-2", "../other", "*", "outside" },
        { "a link to the system's folder", "1-2", "/etc", "*", "outside" },
        { "a link to the folder that holds the class", "1-2", "..", "*", "outside" },
        { "a link to nothing", "1-2", "../gone", "(見つかりません)", "io error" },
    };
    Answered(1, 3, "+", 4, 2500, true);
    user.current = 2;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir.File("1-2"));
        fs::remove_all(dir.File("other"));
        fs::remove(dir.File("class-link"));
        fs::create_directories(dir.File("1-2/太郎"));
        WriteClassList(dir.File("1-2"), { "たろう" });
        fs::create_directory(dir.File("other"));
        fs::create_directory_symlink("1-2", dir.File("class-link"));
        if (*c.linkTo == '\0')
            fs::create_directory(dir.File("1-2/たろう"));
        else
            fs::create_directory_symlink(c.linkTo, dir.File("1-2/たろう"));
        const std::string classFolder = dir.File(c.classFolder) + "/";

        const ClassFolder found = ReadClassFolder(classFolder);
        const auto pupil = std::find_if(
            found.pupils.begin(), found.pupils.end(), [](const ClassPupil& p) { return p.name == "たろう"; });
        ASSERT_NE(pupil, found.pupils.end());
        const std::string leadsTo
            = std::string(c.outside) == "*" ? fs::canonical(fs::path(dir.File("1-2")) / c.linkTo).string() : c.outside;
        EXPECT_EQ(pupil->outside, leadsTo);

        // Only asked where the run would go: a run written to the system's folder would stay there.
        std::string written;
        try {
            RunResultsFolder(classFolder, "たろう");
            written = "in the class";
        } catch (const OutsideClassError& e) {
            written = "outside";
            EXPECT_NE(std::string(e.what()).find(leadsTo), std::string::npos) << e.what();
        } catch (const IoError&) {
            written = "io error";
        }
        EXPECT_EQ(written, c.written);
    }

    // The run of a pupil whose folder leads elsewhere is listed and said, written nowhere but kept
    // whole on this machine, and goes once the folder is the class's own again.
    user.classFolder = dir.File("1-2/");
    user.pupil = "たろう";
    fs::remove(dir.File("1-2/たろう"));
    fs::create_directory_symlink("../other", dir.File("1-2/たろう"));
    const std::optional<RunToSend> run = BuildResults(view);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(view.rows, (Rows { "1|3+4|7|○|2.5" }));
    EXPECT_THROW(SendRun(*run), OutsideClassError);
    EXPECT_TRUE(fs::is_empty(dir.File("other")));
    EXPECT_EQ(WaitingRuns(user.classFolder).size(), 1u);
    fs::remove(dir.File("1-2/たろう"));
    fs::create_directory(dir.File("1-2/たろう"));
    SendRun(*run);
    EXPECT_TRUE(fs::exists(dir.File("1-2/たろう/kekka20240309140507.csv")));
    EXPECT_TRUE(WaitingRuns(user.classFolder).empty());
}

TEST(OutputFileTest, FullDiskShowsAtWriteOrClose)
{
    {
        OutputFile file(::open("/dev/full", O_WRONLY | O_CLOEXEC), 8);
        file.Write("1234");
        EXPECT_THROW(
            {
                try {
                    file.Write("56789");
                } catch (const IoError& e) {
                    EXPECT_STREQ(e.what(), "I/O error 28");
                    throw;
                }
            },
            IoError);
    }
    OutputFile file(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    file.Write("short");
    EXPECT_THROW(file.Close(), IoError);
}

// A disk that fills up while the file is written: at its first byte, inside the header, or part-way
// through the rows. The run is listed whole all the same, and no file stays behind, not even an
// empty one.
TEST_F(ResultsTest, FailedWriteLeavesNoFileAndListsTheWholeRun)
{
    for (int n = 1; n <= 500; ++n)
        Answered(n, 1, "+", 1, 1000, true);
    user.current = 501;
    for (const rlim_t room : { rlim_t { 0 }, rlim_t { 10 }, rlim_t { 1000 } }) {
        SCOPED_TRACE(room);
        view.rows = { "previous" };
        std::string error;
        try {
            const FileSizeLimit limit(room); // the rows of 500 problems need about 8000 bytes
            BuildResults(view);
        } catch (const IoError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "I/O error 27");
        ASSERT_EQ(view.rows.size(), 500u) << "every row of this run, never the previous report's";
        EXPECT_EQ(view.rows.back(), "500|1+1|2|○|1.0");
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "a file was left behind";
    }
    // The next run finds its name free.
    BuildResults(view);
    EXPECT_EQ(ReadBytes(ResultsFile()).substr(0, kHeaderBytes.size()), kHeaderBytes);
}

} // namespace
