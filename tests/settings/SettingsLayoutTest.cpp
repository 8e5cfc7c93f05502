// The settings in the installed layout: the per-user file, never one beside the program.
#include "engine/quiz/QuizState.h"
#include "settings/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SettingsLayoutTest, InstalledLayoutReadsAndWritesOnlyThePerUserFile)
{
    TempDir dir;
    TestPlatform platform;
    ScopedPlatform scoped { platform };
    platform.programFolder = dir.File("usr/bin/");
    platform.folders = { dir.File("usr/share/pikuno/"), dir.File("config/pikuno/"), dir.File("Documents/数遊帳/") };
    for (const std::string& folder :
        { platform.programFolder, platform.folders.data, platform.folders.settings, platform.folders.results })
        std::filesystem::create_directories(folder);
    // kanji and color are both off by default, so if this file beside the program were read, the
    // two flag checks after the first load would fail.
    const std::string besideProgram = "[Setting]\r\nkanji=1\r\ncolor=1\r\n";
    WriteBytes(platform.programFolder + "pikuno.ini", besideProgram);
    WriteBytes(platform.folders.data + "足し算.csv", "1,+,1\r\n");
    // The same file name lies in the data and the results folder with different contents, so the
    // path in user.problemFile tells which of the two the load chose.
    WriteBytes(platform.folders.results + "足し算.csv", "2,+,2\r\n");
    ResetQuizState();

    LoadSettings();
    EXPECT_EQ(user.problemFile, platform.folders.results + "足し算.csv") << "the teacher's copy";
    EXPECT_FALSE(user.kanji);
    EXPECT_FALSE(user.color);

    EXPECT_EQ(SettingsPath(), platform.folders.settings + "pikuno.ini");
    // These flags are the opposite of the defaults for kanji, output and shuffle, so the second
    // load cannot pass by falling back to defaults.
    SaveSettings(platform.folders.results + "引き算.csv", true, false, true, false);
    LoadSettings();
    EXPECT_EQ(user.problemFile, platform.folders.results + "引き算.csv");
    EXPECT_TRUE(user.kanji);
    EXPECT_FALSE(user.output);
    EXPECT_TRUE(user.shuffle);
    EXPECT_EQ(ReadBytes(platform.programFolder + "pikuno.ini"), besideProgram);
    // Counts the directory entries: the one CSV written above is still alone, so neither loads nor
    // save put a file here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(platform.folders.data), {}), 1);
}

} // namespace
