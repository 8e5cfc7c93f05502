/*
 * Checks how the program's folders are chosen from where its executable lies, and how a user's own
 * folders are then filled at start. The first test builds small trees on disk and asks
 * ChooseFolders and InstalledDataFolder about each. The others share a fixture with shipped files
 * and home folders not yet made, run PrepareUserFolders on it, and look at the problems returned,
 * the files on disk and the path DefaultProblemFile gives. Several run it twice, since a second
 * start must keep what the first one left.
 */
#include "engine/base/Layout.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;

// The bare names directly in a folder, hidden ones and subfolders included. A set makes the
// comparison independent of the order the file system lists them in; a missing folder throws,
// which fails the test.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

struct LayoutCase {
    const char* name;
    const char* executable; // under the temporary folder, like the folders and files below
    std::vector<const char*> folders;
    std::vector<const char*> files;
    bool installed;
};

TEST(LayoutTest, InstalledOnlyAsPrefixBinPikunoWithItsShareFolder)
{
    // Each refused case breaks one condition of the installed layout. In the build case
    // share/pikuno does lie beside the program's folder, but that folder is not named bin.
    const LayoutCase cases[] = {
        { "prefix/bin/pikuno and prefix/share/pikuno/", "usr/bin/pikuno", { "usr/bin", "usr/share/pikuno" }, {}, true },
        { "no data folder", "usr/bin/pikuno", { "usr/bin", "usr/share" }, {}, false },
        { "the data folder is a file", "usr/bin/pikuno", { "usr/bin", "usr/share" }, { "usr/share/pikuno" }, false },
        { "a build folder beside a share folder", "build/pikuno", { "build", "share/pikuno" }, {}, false },
        { "sbin", "usr/sbin/pikuno", { "usr/sbin", "usr/share/pikuno" }, {}, false },
        { "another name", "usr/bin/pikuno2", { "usr/bin", "usr/share/pikuno" }, {}, false },
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case: usr/share/pikuno left from the first would make the second
        // look installed.
        TempDir dir;
        for (const char* folder : c.folders)
            fs::create_directories(dir.File(folder));
        // Files come after the folders, as their parents must exist by then.
        for (const char* file : c.files)
            WriteBytes(dir.File(file), "");
        const std::string executable = dir.File(c.executable);
        WriteBytes(executable, "");
        // Keeps the last '/', so .../usr/bin/pikuno gives .../usr/bin/. Outside an installed
        // layout all three folders are this one.
        const std::string program = executable.substr(0, executable.rfind('/') + 1);

        // Qt gives the two home folders without a trailing '/'; either form makes the same folders.
        for (const char* slash : { "", "/" }) {
            const Folders folders = ChooseFolders(
                executable, "/home/u/.config" + std::string(slash), "/home/u/ドキュメント" + std::string(slash));
            if (c.installed) {
                EXPECT_EQ(InstalledDataFolder(executable), dir.File("usr/share/pikuno/"));
                EXPECT_EQ(folders.data, dir.File("usr/share/pikuno/"));
                EXPECT_EQ(folders.settings, "/home/u/.config/pikuno/");
                EXPECT_EQ(folders.results, "/home/u/ドキュメント/数遊帳/");
            } else {
                EXPECT_EQ(InstalledDataFolder(executable), std::nullopt);
                EXPECT_EQ(folders.data, program);
                EXPECT_EQ(folders.settings, program);
                EXPECT_EQ(folders.results, program);
            }
        }
    }
}

// The order of the members matters: installed is built from paths in dir, and scoped takes
// platform, so each must be declared after what it uses.
class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.File("share/pikuno/help"));
        WriteBytes(Shipped("足し算.csv"), "1,+,1\r\n1,+,2\r\n1,+,3\r\n");
        WriteBytes(Shipped("引き算.csv"), "2,-,1\r\n");
        WriteBytes(Shipped("pikuno.chm"), "ITSF");
        WriteBytes(Shipped("help/index.html"), "<html></html>");
        // A folder whose name ends like a problem file, which must not be copied as one.
        fs::create_directories(Shipped("folder.csv"));
        platform.programFolder = dir.File("bin/");
        // DefaultProblemFile takes no folders as arguments, so the platform has to hold the same
        // ones the tests pass to PrepareUserFolders.
        platform.folders = installed;
    }
    std::string Shipped(const std::string& name) const { return installed.data + name; }
    std::string Copy(const std::string& name) const { return installed.results + name; }

    TempDir dir;
    // Neither home folder exists yet: a new user's first start.
    const Folders installed { dir.File("share/pikuno/"), dir.File("home/.config/pikuno/"),
        dir.File("home/Documents/数遊帳/") };
    TestPlatform platform;
    ScopedPlatform scoped { platform };
};

TEST_F(UserFoldersTest, FirstStartMakesTheFoldersAndCopiesEachProblemFile)
{
    EXPECT_TRUE(PrepareUserFolders(installed).empty());

    EXPECT_TRUE(fs::is_directory(installed.settings));
    EXPECT_EQ(Names(installed.results), (std::set<std::string> { "足し算.csv", "引き算.csv" }));
    for (const char* name : { "足し算.csv", "引き算.csv" })
        EXPECT_EQ(ReadBytes(Copy(name)), ReadBytes(Shipped(name))) << name;
    EXPECT_EQ(DefaultProblemFile(), Copy("足し算.csv"));
}

TEST_F(UserFoldersTest, ATeachersFileIsNeverReplaced)
{
    fs::create_directories(installed.results);
    WriteBytes(Copy("足し算.csv"), "9,+,1\r\n");
    // The link points at nothing, so a check that follows links would find the name free. The link
    // itself has to count as the teacher's file, and nothing may be written through it to
    // nowhere.csv.
    fs::create_symlink(dir.File("nowhere.csv"), Copy("引き算.csv")); // a link the teacher made

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(PrepareUserFolders(installed).empty());
        EXPECT_EQ(ReadBytes(Copy("足し算.csv")), "9,+,1\r\n");
        EXPECT_TRUE(fs::is_symlink(Copy("引き算.csv")));
        EXPECT_FALSE(fs::exists(dir.File("nowhere.csv")));
    }
}

TEST_F(UserFoldersTest, WhatCannotBeMadeIsReportedAndTheRestIsMade)
{
    WriteBytes(dir.File("plain"), "");
    // A folder below a plain file cannot be made, even by root, and fails with ENOTDIR.
    const Folders noSettings { installed.data, dir.File("plain/pikuno/"), installed.results };
    const auto problems = PrepareUserFolders(noSettings);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].what, FolderProblem::What::SettingsFolder);
    EXPECT_EQ(problems[0].path, noSettings.settings);
    EXPECT_EQ(problems[0].error, ENOTDIR);
    EXPECT_EQ(Names(installed.results), (std::set<std::string> { "足し算.csv", "引き算.csv" }));

    const Folders noResults { installed.data, installed.settings, dir.File("plain/数遊帳/") };
    const auto noFolder = PrepareUserFolders(noResults);
    // One problem for the folder, not a further one for each of the two files that could not be
    // copied into it.
    ASSERT_EQ(noFolder.size(), 1u);
    EXPECT_EQ(noFolder[0].what, FolderProblem::What::ResultsFolder);
    EXPECT_EQ(noFolder[0].path, noResults.results);
    EXPECT_EQ(noFolder[0].error, ENOTDIR);
    // The first call could not make this folder, so it is the second that did, despite its failing
    // results folder.
    EXPECT_TRUE(fs::is_directory(installed.settings));
}

TEST_F(UserFoldersTest, ACopyThatFailsPartWayIsRemovedAndMadeWholeNextTime)
{
    std::vector<FolderProblem> problems;
    {
        // The limit falls between the two sizes, so one copy fails with EFBIG after part of it may
        // be written, while the other succeeds. The block ends the limit before the second start,
        // which must write all 21 bytes.
        const FileSizeLimit limit(10); // 足し算.csv has 21 bytes, 引き算.csv 7
        problems = PrepareUserFolders(installed);
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].what, FolderProblem::What::ProblemFileCopy);
    EXPECT_EQ(problems[0].path, Copy("足し算.csv"));
    EXPECT_EQ(problems[0].error, EFBIG);
    // A partial copy left here would pass for the teacher's own file at the next start and never
    // be completed.
    EXPECT_EQ(Names(installed.results), std::set<std::string> { "引き算.csv" });
    // Without its copy the pupil is given the shipped file, not a missing one.
    EXPECT_EQ(DefaultProblemFile(), Shipped("足し算.csv"));

    EXPECT_TRUE(PrepareUserFolders(installed).empty());
    EXPECT_EQ(ReadBytes(Copy("足し算.csv")), ReadBytes(Shipped("足し算.csv")));
}

TEST_F(UserFoldersTest, PortableLayoutCopiesNothing)
{
    // All three folders are the same one, so the shipped files already lie where the copies would
    // go.
    const Folders portable { installed.data, installed.data, installed.data };
    // With no folders set on the platform, the default file is looked for in the program's folder.
    platform.folders = {};
    platform.programFolder = installed.data;

    EXPECT_TRUE(PrepareUserFolders(portable).empty());
    EXPECT_EQ(Names(installed.data),
        (std::set<std::string> { "足し算.csv", "引き算.csv", "pikuno.chm", "help", "folder.csv" }));
    EXPECT_EQ(DefaultProblemFile(), installed.data + "足し算.csv");
    fs::remove(Shipped("足し算.csv"));
    EXPECT_EQ(DefaultProblemFile(), installed.data + "足し算.csv"); // missing, and Start says so
}

// PrepareUserFolders is not run here, so there is no copy either, and the path returned names a
// file that does not exist.
TEST_F(UserFoldersTest, DefaultProblemFileWithNeitherFileIsTheTeachersName)
{
    fs::remove(Shipped("足し算.csv"));
    EXPECT_EQ(DefaultProblemFile(), Copy("足し算.csv"));
}

} // namespace
