// The practice without a class: the section [Practice] of the settings file, read with its defaults
// and written alone, every other line kept; and the setup in force with and without a class.
#include "settings/PracticeSettings.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Sections that a practice save must not touch, and that a read must pass over. The cases put them
// both before and after [Practice].
const std::string kOthers = "[File]\r\nini=/drill/a.csv\r\n[Class]\r\nfolder=\r\n";

// Each case goes through both readers: LoadPracticeSettings for the values, then LoadPracticeSetup
// for whether a practice is there and in force.
TEST_F(SettingsTest, PracticeIsReadFromItsSectionWithItsDefaults)
{
    struct ReadCase {
        const char* name;
        std::string bytes;
        const char* facts;
        std::int32_t count;
        std::int32_t fluency;
        // True unless a case says otherwise, so a row that stops after its fluency expects a
        // practice that is saved and offered.
        bool saved = true; // a teacher's practice is there
        bool inUse = true;
    };
    // Each damaged value falls back by itself and the section still counts as saved: count=501
    // reads as 20, fluency=7 as 6. A header without keys does not count. With use=0 the count of 9
    // is still read; only inUse turns false.
    const ReadCase cases[] = {
        { "no file", "", "", 20, 6, false },
        { "no section", kOthers, "", 20, 6, false },
        { "every key", kOthers + "[Practice]\r\nfacts=/drill/set.csv\r\ncount=30\r\nfluency=12\r\n", "/drill/set.csv",
            30, 12 },
        { "names without regard to case, blanks trimmed", "[PRACTICE]\r\n Count = 8 \r\nFLUENCY=3\r\n", "", 8, 3 },
        { "damaged count and fluency", "[Practice]\r\ncount=many\r\nfluency=7\r\n", "", 20, 6 },
        { "count out of range", "[Practice]\r\ncount=0\r\n", "", 20, 6 },
        { "count 501", "[Practice]\r\ncount=501\r\n", "", 20, 6 },
        { "a path in code page 932", "[Practice]\r\nfacts=/\x8Aw\x8DZ/\x82\xBD\x82\xB5\x8EZ.csv\r\n",
            "/学校/たし算.csv", 20, 6 },
        { "not offered", "[Practice]\r\nuse=0\r\ncount=9\r\n", "", 9, 6, true, false },
        { "offered again", "[Practice]\r\nuse=1\r\n", "", 20, 6, true, true },
        { "an empty section is no practice", "[Practice]\r\n", "", 20, 6, false },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left its file. Empty bytes therefore mean that no file is there, not
        // that an empty one is.
        fs::remove(Ini());
        if (!c.bytes.empty())
            WriteBytes(Ini(), c.bytes);
        const PracticeSettings practice = LoadPracticeSettings();
        EXPECT_EQ(practice.factsFile, c.facts);
        EXPECT_EQ(practice.count, c.count);
        EXPECT_EQ(practice.fluencySeconds, c.fluency);
        EXPECT_EQ(practice.inUse, c.inUse);
        // The empty folder means no class. `saved` is needed because the values cannot tell: no
        // file and count=501 both give 20 and 6.
        const PracticeRead read = LoadPracticeSetup("");
        EXPECT_EQ(read.saved, c.saved);
        // Both must hold. Without a section inUse is true but saved is false; with use=0 it is the
        // other way round. Neither is in force.
        EXPECT_EQ(read.InForce(), c.saved && c.inUse);
        EXPECT_EQ(SettingsOfferPractice(), read.InForce());
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadBytes(Ini()), c.bytes) << "loading never changes the file";
        }
    }
    // The last case's file has to go first, since a folder cannot be made where a file stands.
    fs::remove(Ini());
    fs::create_directory(Ini()); // a file that is not read: the defaults
    EXPECT_EQ(LoadPracticeSettings(), PracticeSettings {});
}

TEST_F(SettingsTest, PracticeSaveWritesItsKeysAndKeepsEveryOtherLine)
{
    struct WriteCase {
        const char* name;
        std::string before;
        PracticeSettings practice;
        std::string after;
    };
    // In the last case the header is matched without regard to case and keeps its spelling. count
    // keeps its place and its LF, while the two missing keys go to the end of the section with CR
    // LF. The path is UTF-8 in memory and code page 932 in the file. No "use" line appears while
    // the practice is offered and the file has none.
    const WriteCase cases[] = {
        { "no file yet", "", { "/s.csv", 20, 6 }, "[Practice]\r\nfacts=/s.csv\r\ncount=20\r\nfluency=6\r\n" },
        { "section added at the end", kOthers, { "", 15, 3 },
            kOthers + "[Practice]\r\nfacts=\r\ncount=15\r\nfluency=3\r\n" },
        { "values replaced in place, the lines around kept", "; by hand\n[practice]\nnote=x\ncount = 9\n" + kOthers,
            { "/学校/たし算.csv", 40, 12 },
            "; by hand\n[practice]\nnote=x\ncount=40\nfacts=/\x8Aw\x8DZ/\x82\xBD\x82\xB5\x8EZ.csv\r\nfluency=12\r\n"
                + kOthers },
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Ini());
        if (!c.before.empty())
            WriteBytes(Ini(), c.before);
        SavePracticeSettings(c.practice);
        EXPECT_EQ(ReadBytes(Ini()), c.after);
        // Reading back also shows that the path survives the way to code page 932 and back.
        EXPECT_EQ(LoadPracticeSettings(), c.practice);
    }
    // The options' and the class's saves keep the practice.
    SaveSettings("/b.csv", false, true, false, false);
    SaveClassFolder("/c");
    // This is the practice of the loop's last case, whose file is still there; a case added after
    // it would have to be named here instead.
    EXPECT_EQ(LoadPracticeSettings(), cases[2].practice);
}

TEST_F(SettingsTest, PracticeSaveRefusesWhatCannotBeRead)
{
    // None of the refused saves has a count of 9, so even a partly written one would show.
    const std::string before = kOthers + "[Practice]\r\ncount=9\r\n";
    WriteBytes(Ini(), before);
    // The numbers are the caller's mistake and give std::invalid_argument; a path that cannot be
    // stored gives a SettingsError with a message.
    for (const PracticeSettings& bad :
        { PracticeSettings { "", 0, 6 }, PracticeSettings { "", 501, 6 }, PracticeSettings { "", 20, 5 } }) {
        EXPECT_THROW(SavePracticeSettings(bad), std::invalid_argument);
        EXPECT_EQ(ReadBytes(Ini()), before);
    }
    // The emoji has no code page 932 form, the line feeds would start a second [Practice] with
    // count=1, and the NUL would end the path early. The last string is given its length of 4, as
    // the constructor would otherwise stop at the NUL.
    for (const std::string& path :
        { std::string("/絵文字😀.csv"), std::string("/a\n[Practice]\ncount=1"), std::string("/a\0b", 4) }) {
        try {
            SavePracticeSettings({ path, 20, 6 });
            ADD_FAILURE() << "no error for " << path;
        } catch (const SettingsError& e) {
            EXPECT_STREQ(e.what(), "練習する問題のファイルのパスに使えない文字があります");
        }
        EXPECT_EQ(ReadBytes(Ini()), before);
    }
    try {
        // The limit belongs to the try block, so it is destroyed before the handler runs and does
        // not affect the checks below. The other sections alone are longer than 10 bytes.
        const FileSizeLimit limit(10);
        SavePracticeSettings({ "/s.csv", 20, 6 });
        ADD_FAILURE() << "a full disk took the file";
    } catch (const SettingsError& e) {
        EXPECT_EQ(std::string(e.what()), Ini() + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(Ini()), before);
    // The one entry is the settings file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1) << "no temporary left";
}

TEST_F(SettingsTest, PracticeSetupIsTheClasssWithAClassAndTheSettingsFilesWithout)
{
    // Without a class: the settings' count and fluency, and the set read from the file they name.
    WriteBytes(dir.File("set.csv"), "3,+,4\r\n10,-,6\r\n");
    SavePracticeSettings({ dir.File("set.csv"), 12, 3 });
    PracticeRead read = LoadPracticeSetup("");
    EXPECT_EQ(read.error, "");
    // The file has the sign between the numbers, a Fact has it first: "3,+,4" becomes { '+', 3, 4
    // }.
    EXPECT_EQ(read.setup.facts, (std::vector<Fact> { { '+', 3, 4 }, { '-', 10, 6 } }));
    EXPECT_EQ(read.setup.count, 12);
    EXPECT_EQ(read.setup.fluencySeconds, 3);
    // Only the file's name, although the settings hold its whole path.
    EXPECT_EQ(read.setup.from, "set.csv");

    // A set that cannot be read says why, and the default set stands in.
    fs::remove(dir.File("set.csv"));
    read = LoadPracticeSetup("");
    EXPECT_EQ(read.error, dir.File("set.csv") + "：ファイルが見つかりません");
    EXPECT_EQ(read.setup.facts.size(), 132u);
    // Only the facts fall back; count still comes from the settings file.
    EXPECT_EQ(read.setup.count, 12);

    EXPECT_TRUE(read.InForce());
    EXPECT_TRUE(SettingsOfferPractice()) << "whether the set can be read or not";

    // Not offered: the keys stay for later; "use" is written once it is off, and on again after.
    SavePracticeSettings({ dir.File("set.csv"), 12, 3, false });
    EXPECT_FALSE(LoadPracticeSetup("").InForce());
    EXPECT_FALSE(SettingsOfferPractice());
    EXPECT_TRUE(LoadPracticeSetup("").saved);
    // A key that is absent means offered, so switching off has to write one. From then on the line
    // is there and is changed to use=1, not removed.
    EXPECT_NE(ReadBytes(Ini()).find("use=0\r\n"), std::string::npos);
    SavePracticeSettings({ dir.File("set.csv"), 12, 3, true });
    EXPECT_TRUE(LoadPracticeSetup("").InForce());
    EXPECT_NE(ReadBytes(Ini()).find("use=1\r\n"), std::string::npos);

    // With a class, the class's file alone: the settings file's practice does not count.
    fs::create_directory(dir.File("class"));
    // Count and fluency differ from the 12 and 3 of the settings file, so a value taken from there
    // would show.
    const PracticeSetup classSetup { { { '+', 1, 1 } }, 25, 12, "a.csv" };
    WriteClassPractice(dir.File("class"), classSetup);
    read = LoadPracticeSetup(dir.File("class/"));
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.setup, classSetup);
}

} // namespace
