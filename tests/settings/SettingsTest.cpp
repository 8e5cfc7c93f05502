/*
 * Pins down how LoadSettings and SaveSettings treat the settings file, byte for byte. A test
 * writes raw bytes to the path from Ini() or lets a save create them, then compares the bytes on
 * disk or the state string from Loaded(). Loading fills the global user, while saving goes to the
 * file alone, so a saved value shows in user only after the next load. Paths are UTF-8 in memory
 * and code page 932 in the file, which is why some expected bytes are spelled as hex escapes.
 * Failing saves must throw SettingsError and leave the old bytes as they were.
 */
#include "settings/Settings.h"
#include "engine/base/Cp932.h"
#include "engine/quiz/QuizState.h"
#include "settings/IniFile.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST_F(SettingsTest, ReadingRules)
{
    struct ReadCase {
        const char* name;
        std::string bytes;
        std::string loaded; // "{}" stands for the program folder
    };
    // An absent ini key gives the default file, but an ini key with an empty value gives an empty
    // path. An empty flag falls back to its default instead, so "output=" still loads as 1. In
    // "1100" the second 1 is therefore the default of output, not something the file said. The NUL
    // case passes an explicit length because a plain literal would end at its first NUL.
    const ReadCase cases[] = {
        { "only Setting with kanji", "[Setting]\r\nkanji=1\r\n", "{}足し算.csv|1100" },
        { "empty ini", "[File]\r\nini=\r\n", "|0100" },
        { "empty output is its default", "[Setting]\r\noutput=\r\n", "{}足し算.csv|0100" },
        { "all off", "[File]\r\nini=/a.csv\r\n[Setting]\r\nkanji=0\r\noutput=0\r\nshuffle=0\r\ncolor=0\r\n",
            "/a.csv|0000" },
        { "all on", "[Setting]\r\nkanji=1\r\noutput=1\r\nshuffle=1\r\ncolor=1\r\n", "{}足し算.csv|1111" },
        { "names without regard to case", "[setting]\r\n  KANJI  =1\r\n[FILE]\r\nIni=/b.csv\r\n", "/b.csv|1100" },
        { "double quotes", "[File]\r\nini=  \"/with space/c.csv\"  \r\n", "/with space/c.csv|0100" },
        { "single quotes", "[File]\r\nini='/d.csv'\r\n", "/d.csv|0100" },
        { "one pair of quotes only", "[File]\r\nini=\"\"/e.csv\"\"\r\n", "\"/e.csv\"|0100" },
        { "unmatched quote stays", "[File]\r\nini=\"/f.csv\r\n", "\"/f.csv|0100" },
        { "text after the first =", "[File]\r\nini=/g=h.csv\r\n", "/g=h.csv|0100" },
        { "Japanese path in code page 932", "[File]\r\nini=/\x96\xE2\x91\xE8/\x88\xF8\x82\xAB\x8E\x5A.csv\r\n",
            "/問題/引き算.csv|0100" },
        { "bytes that do not decode", "[File]\r\nini=/\x81.csv\r\n", "/\xEF\xBF\xBD.csv|0100" },
        { "first section and key count", "[Setting]\r\nkanji=1\r\nkanji=0\r\n[Setting]\r\ncolor=1\r\n",
            "{}足し算.csv|1100" },
        { "key of another section", "[Other]\r\nkanji=1\r\n[Setting]\r\n", "{}足し算.csv|0100" },
        { "LF line ends", "[Setting]\ncolor=1\n", "{}足し算.csv|0101" },
        { "UTF-8 BOM hides the first section", "\xEF\xBB\xBF[Setting]\r\nkanji=1\r\n", "{}足し算.csv|0100" },
        { "lines that are neither", "; note\r\n[Setting]\r\ngarbage\r\n\r\nshuffle=1\r\n", "{}足し算.csv|0110" },
        { "NUL bytes", std::string("[Setting]\r\nkan\0ji=1\r\ncolor=1\0\r\n", 30), "{}足し算.csv|0100" },
    };
    // The quiz state is not reset between cases, so a load must also put back what the file leaves
    // out: after "all on" gives 1111, the next case sets kanji alone and must give 1100.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Ini(), c.bytes);
        std::string expected = c.loaded;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test; substr(2) then drops the two braces.
        if (expected.rfind("{}", 0) == 0)
            expected = dir.Path() + expected.substr(2);
        EXPECT_EQ(Loaded(), expected);
        EXPECT_EQ(ReadBytes(Ini()), c.bytes) << "loading never changes the file";
    }
}

TEST_F(SettingsTest, NoFileGivesDefaultsAndCreatesNothing)
{
    EXPECT_EQ(Loaded(), dir.Path() + "足し算.csv|0100");
    EXPECT_FALSE(std::filesystem::exists(Ini()));
}

TEST_F(SettingsTest, FlagSpellings)
{
    struct FlagCase {
        const char* value;
        bool kanji; // the default is off
    };
    // The whole value must be a number, so "1x" and "1 2" count as off, though leading blanks are
    // allowed. Decimal values must fit a signed 32-bit integer: 2147483647 is on, 2147483648 is
    // refused. Hex, after 0x, x or $, may use all 32 bits, so 0XFFFFFFFF is on and 0x100000000,
    // one bit longer, is refused. A refused value and a real zero look the same here, since the
    // default is off.
    const FlagCase cases[] = { { "yes", false }, { "true", false }, { "1x", false }, { "2", true }, { "-1", true },
        { "0x0", false }, { "0x10", true }, { "$1", true }, { "x0", false }, { "X1f", true }, { "0XFFFFFFFF", true },
        { "0x100000000", false }, { "+7", true }, { "-0", false }, { "2147483647", true }, { "2147483648", false },
        { "-2147483648", true }, { "-2147483649", false }, { "0x", false }, { "+", false }, { "1 2", false },
        { "  1", true }, { "", false }, { "１", false } };
    for (const FlagCase& c : cases) {
        WriteBytes(Ini(), std::string("[Setting]\r\nkanji=") + c.value + "\r\n");
        LoadSettings();
        EXPECT_EQ(user.kanji, c.kanji) << c.value;
    }
    // Hex is taken as a bit pattern: with only the top bit set it becomes INT32_MIN, although the
    // same number in decimal, 2147483648, is out of range.
    EXPECT_EQ(ParseFlagNumber("0x80000000"), std::optional<std::int32_t>(INT32_MIN));
}

TEST_F(SettingsTest, ValuesAreCutTo2047Bytes)
{
    WriteBytes(Ini(), "[File]\r\nini=" + std::string(10'000, 'a') + "\r\n");
    LoadSettings();
    EXPECT_EQ(user.problemFile, std::string(2047, 'a'));
    // A double-byte character is not split at the cut.
    IniFile ini("[F]\r\nk=ab" + std::string(3000, '\x82') + "\r\n");
    // After "ab" the cut leaves room for 2045 bytes, an odd number. They hold 1022 whole pairs,
    // 2044 bytes, and one lead byte without its partner; that byte is dropped, which gives 2 +
    // 2044 = 2046.
    EXPECT_EQ(ini.Read("F", "k")->size(), 2047u - 1);
}

TEST_F(SettingsTest, GarbageNeitherCrashesNorHangs)
{
    std::string binary;
    // 7919 is odd, so the products run through all 256 byte values before repeating, with NUL, CR,
    // LF and '[' among them. The largest product is about 554 million and fits an int.
    for (int i = 0; i < 70'000; ++i)
        binary += static_cast<char>((i * 7919) % 256);
    // As large as a file that is read: a line of 1 MiB, and a number as long.
    const std::size_t mib = 1u << 20;
    // The section line and "kanji=" take 17 bytes, so the digits fill the file to exactly 1 MiB.
    // The number is far out of range and must load as off.
    for (const std::string& bytes :
        { binary, std::string(mib, 'x'), "[Setting]\r\nkanji=" + std::string(mib - 17, '1') }) {
        WriteBytes(Ini(), bytes);
        LoadSettings();
        EXPECT_FALSE(user.kanji);
    }
}

const std::string kNewFile = "[File]\r\nini=/drill/\x91\xAB\x82\xB5\x8E\x5A.csv\r\n[Setting]\r\nkanji=1\r\noutput=1\r\n"
                             "shuffle=0\r\ncolor=0\r\n";

TEST_F(SettingsTest, NewFileHoldsTheSevenLines)
{
    SaveSettings("/drill/足し算.csv", true, true, false, false);
    EXPECT_EQ(ReadBytes(Ini()), kNewFile);
    // The first save created the file; this one takes the other path and has to find and replace
    // lines that are already there.
    SaveSettings("/drill/足し算.csv", true, true, false, false);
    EXPECT_EQ(ReadBytes(Ini()), kNewFile) << "a second save with the same values changes nothing";
    EXPECT_EQ(Loaded(), "/drill/足し算.csv|1100");
}

TEST_F(SettingsTest, SaveKeepsEveryOtherLine)
{
    struct WriteCase {
        const char* name;
        std::string before;
        std::string after;
    };
    // A replaced line is written anew as key=value, so "  KANJI = 1" becomes "kanji=0", but it
    // keeps its own line end and the section header keeps its spelling. Missing keys go after the
    // last line of their section that is not blank, here after "extra=x ", so the blank line
    // before the next section stays. A last line without a line end, or with only a CR, is
    // completed to CRLF before a new section follows.
    const WriteCase cases[] = {
        { "other sections and keys kept byte for byte",
            "; written by hand\r\n[Window]\r\nsize=L\r\n\r\n[setting]\r\n  KANJI = 1\r\nextra=x "
            "\r\n\r\n[File]\nini=/old.csv\n",
            "; written by hand\r\n[Window]\r\nsize=L\r\n\r\n[setting]\r\nkanji=0\r\nextra=x "
            "\r\noutput=1\r\nshuffle=1\r\n"
            "color=0\r\n\r\n[File]\nini=/new.csv\n" },
        { "section added at the end after a last line without line end", "[Other]\r\nk=v",
            "[Other]\r\nk=v\r\n[File]\r\nini=/"
            "new.csv\r\n[Setting]\r\nkanji=0\r\noutput=1\r\nshuffle=1\r\ncolor=0\r\n" },
        { "last line ending in a lone CR", "[Other]\r\nk=v\r",
            "[Other]\r\nk=v\r\n[File]\r\nini=/"
            "new.csv\r\n[Setting]\r\nkanji=0\r\noutput=1\r\nshuffle=1\r\ncolor=0\r\n" },
        { "duplicate keys: the first is replaced", "[File]\r\nini=/a\r\nini=/b\r\n",
            "[File]\r\nini=/new.csv\r\nini=/b\r\n[Setting]\r\nkanji=0\r\noutput=1\r\nshuffle=1\r\ncolor=0\r\n" },
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Ini(), c.before);
        SaveSettings("/new.csv", false, true, true, false);
        EXPECT_EQ(ReadBytes(Ini()), c.after);
    }
}

// The key has to be written even when the path is empty: without it the next load would choose the
// default file instead of none. Likewise output=0 must be spelled out, as its default is on.
TEST_F(SettingsTest, EmptyPathWritesAnEmptyValue)
{
    SaveSettings("", false, false, false, false);
    EXPECT_EQ(ReadBytes(Ini()), "[File]\r\nini=\r\n[Setting]\r\nkanji=0\r\noutput=0\r\nshuffle=0\r\ncolor=0\r\n");
    EXPECT_EQ(Loaded(), "|0000");
}

TEST_F(SettingsTest, SaveSetsNothingInTheQuizState)
{
    user.problemFile = "/in/use.csv";
    // The path, kanji and shuffle saved here all differ from what user holds, so a save that also
    // assigned them would be noticed.
    SaveSettings("/start.csv", true, false, true, true);
    EXPECT_EQ(user.problemFile, "/in/use.csv");
    EXPECT_FALSE(user.kanji);
    EXPECT_FALSE(user.shuffle);
}

TEST_F(SettingsTest, FailedSaveLeavesTheOldFile)
{
    struct FailCase {
        const char* name;
        std::string folder;
    };
    // A regular file used below as if it were a folder, so that no path through it can be opened.
    WriteBytes(dir.File("plain"), "");
    const FailCase cases[] = { { "missing folder", dir.File("missing/") },
        { "path through a file", dir.File("plain/") }, { "settings file is a folder", dir.File("sub/") } };
    // Puts a folder where the settings file should be, so the parent folder exists and only the
    // final name is unusable.
    std::filesystem::create_directories(dir.File("sub/pikuno.ini"));
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings path follows the program folder, so changing it sends the next save to the
        // case's own obstacle.
        platform.programFolder = c.folder;
        try {
            SaveSettings("/x.csv", true, true, true, true);
            FAIL() << "no error";
        } catch (const SettingsError& e) {
            EXPECT_EQ(std::string(e.what()), c.folder + "pikuno.ini に書き込めません");
        }
    }
}

TEST_F(SettingsTest, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    // The disk "fills" after 40 bytes: the new file cannot be written whole.
    const std::string old = "[Setting]\r\nkanji=0\r\n; " + std::string(100, '-') + "\r\n";
    WriteBytes(Ini(), old);
    // Kept outside the try block so that the checks run after the size limit has gone out of
    // scope. If nothing is thrown it stays empty and the first check fails.
    std::string error;
    try {
        const FileSizeLimit limit(40);
        SaveSettings("/x.csv", true, true, true, true);
    } catch (const SettingsError& e) {
        error = e.what();
    }

    EXPECT_EQ(error, Ini() + " に書き込めません");
    EXPECT_EQ(ReadBytes(Ini()), old);
    // The one entry is the settings file itself; a temporary left behind would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// Beyond characters that code page 932 lacks, line breaks must be refused because the rest of the
// path would become lines of its own: the second path would add a [Setting] section with kanji=0.
// The unchanged bytes after each try show that a refusal leaves the file as it was.
TEST_F(SettingsTest, PathThatTheFileCannotHoldIsRefused)
{
    WriteBytes(Ini(), "[Setting]\r\nkanji=1\r\n");
    // The converter writes ¥ and ‾ as the bytes of \ and ~, which read back as those: the path
    // would change without a word.
    for (const std::string& path : { std::string("/絵文字😀.csv"), std::string("/a.csv\n[Setting]\nkanji=0"),
             std::string("/a\r.csv"), std::string("/a\0b", 4), std::string("/¥500.csv"), std::string("/a‾.csv") }) {
        try {
            SaveSettings(path, false, false, false, false);
            FAIL() << "no error for " << path;
        } catch (const SettingsError& e) {
            EXPECT_STREQ(e.what(), "起動時に読み込む問題ファイルのパスに使えない文字があります");
        }
        EXPECT_EQ(ReadBytes(Ini()), "[Setting]\r\nkanji=1\r\n");
    }
}

} // namespace
