// The class folder in the settings file: the key "folder" of [Class], read into the quiz state and
// written alone, every other line kept.
#include "tests/settings/SettingsFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// What the settings file holds besides the class: a load must leave it alone, and a save keep it.
const std::string kOptions = "[File]\r\nini=/drill/a.csv\r\n[Setting]\r\nkanji=1\r\n";

// Each case loads over a value that none of them expects, then compares both the quiz state and
// the bytes on disk.
TEST_F(SettingsTest, ClassFolderIsReadFromItsSection)
{
    struct ReadCase {
        const char* name;
        std::string bytes;
        const char* folder;
    };
    // Blanks around an unquoted value are dropped before the slash is added, so "Folder = /srv/c "
    // gives "/srv/c/". Quotes keep the blanks inside them, so the slash lands after the last
    // blank: " /srv/1 kumi /". A value that comes out empty gets no slash, since "/" would name
    // the root folder.
    const ReadCase cases[] = {
        { "no section", kOptions, "" },
        { "no key", kOptions + "[Class]\r\nother=/x\r\n", "" },
        { "empty value", kOptions + "[Class]\r\nfolder=\r\n", "" },
        { "blanks only", kOptions + "[Class]\r\nfolder=   \r\n", "" },
        { "empty quotes", kOptions + "[Class]\r\nfolder=\"\"\r\n", "" },
        { "a folder gets its slash", kOptions + "[Class]\r\nfolder=/mnt/school/1-2\r\n", "/mnt/school/1-2/" },
        { "one slash only", "[Class]\r\nfolder=/mnt/school/1-2/\r\n", "/mnt/school/1-2/" },
        { "names without regard to case", "[CLASS]\r\n  Folder = /srv/c \r\n", "/srv/c/" },
        { "quoted, with a blank", "[Class]\r\nfolder=\" /srv/1 kumi \"\r\n", " /srv/1 kumi /" },
        { "Japanese in code page 932", "[Class]\r\nfolder=/\x8Aw\x8DZ/\x82P\x94N\x82P\x91g\r\n", "/学校/１年１組/" },
        { "first section counts", "[Class]\r\nfolder=/first\r\n[Class]\r\nfolder=/second\r\n", "/first/" },
        { "LF line ends", "[Class]\nfolder=/lf\n", "/lf/" },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Ini(), c.bytes);
        // Without this, the cases that expect an empty folder would also pass on a load that sets
        // nothing.
        user.classFolder = "/before/";
        LoadSettings();
        EXPECT_EQ(user.classFolder, c.folder);
        EXPECT_EQ(ReadBytes(Ini()), c.bytes) << "loading never changes the file";
    }
    // The other settings come as ever beside a class.
    WriteBytes(Ini(), kOptions + "[Class]\r\nfolder=/c\r\n");
    // The file names only kanji, so the other three digits show what a load gives for keys that
    // are absent.
    EXPECT_EQ(Loaded(), "/drill/a.csv|1100");
}

TEST_F(SettingsTest, FileNotReadMeansNoClass)
{
    // A folder in the file's place makes the read fail whatever rights the test runs with. The
    // load reports this by its return value and does not throw.
    fs::create_directory(Ini());
    user.classFolder = "/before/";
    EXPECT_EQ(LoadSettings(), std::optional<std::string>("ファイルではなくフォルダーです"));
    EXPECT_EQ(user.classFolder, "");
    fs::remove(Ini());
    // Set again because the load above left the folder empty, which would hide a load that does
    // nothing.
    user.classFolder = "/before/";
    LoadSettings(); // no file at all
    EXPECT_EQ(user.classFolder, "");
}

TEST_F(SettingsTest, ClassFolderSaveKeepsEveryOtherLine)
{
    struct WriteCase {
        const char* name;
        std::string before;
        const char* folder;
        std::string after;
    };
    // A replaced line is written anew as a whole: "  FOLDER = /old " becomes "folder=/new" but
    // keeps its LF, while an added line ends in CR LF. An added key goes before the blank lines
    // that close its section.
    const WriteCase cases[] = {
        { "no file yet", "", "/srv/1-2", "[Class]\r\nfolder=/srv/1-2\r\n" },
        { "section added at the end", kOptions, "/srv/1-2", kOptions + "[Class]\r\nfolder=/srv/1-2\r\n" },
        { "after a last line without line end", "[Setting]\r\nkanji=1", "/c",
            "[Setting]\r\nkanji=1\r\n[Class]\r\nfolder=/c\r\n" },
        { "value replaced in place, its line end and the lines around kept",
            "; by hand\n[class]\n  FOLDER = /old \nnote=x\n" + kOptions, "/new",
            "; by hand\n[class]\nfolder=/new\nnote=x\n" + kOptions },
        { "key added to its section", "[Class]\r\nnote=x\r\n\r\n" + kOptions, "/c",
            "[Class]\r\nnote=x\r\nfolder=/c\r\n\r\n" + kOptions },
        { "no class: an empty value", kOptions + "[Class]\r\nfolder=/old\r\n", "",
            kOptions + "[Class]\r\nfolder=\r\n" },
        { "Japanese in code page 932", kOptions, "/学校/１年１組",
            kOptions + "[Class]\r\nfolder=/\x8Aw\x8DZ/\x82P\x94N\x82P\x91g\r\n" },
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty "before" must mean that no file exists, not the one left by the case before.
        fs::remove(Ini());
        if (!c.before.empty())
            WriteBytes(Ini(), c.before);
        user.classFolder = "/in/use/";
        SaveClassFolder(c.folder);
        EXPECT_EQ(ReadBytes(Ini()), c.after);
        EXPECT_EQ(user.classFolder, "/in/use/") << "a save sets nothing in the quiz state";
        SaveClassFolder(c.folder);
        EXPECT_EQ(ReadBytes(Ini()), c.after) << "a second save with the same folder changes nothing";
        LoadSettings();
        // The slash comes from the load, not the save: "/c" stands in the file as "/c" and is read
        // as "/c/".
        EXPECT_EQ(user.classFolder, *c.folder == '\0' ? std::string() : c.folder + std::string("/"));
    }
    // The options' save keeps the class.
    SaveSettings("/b.csv", false, true, false, false);
    LoadSettings();
    // This reads the file left by the last case in the table, so a case added after it changes the
    // folder expected here.
    EXPECT_EQ(user.classFolder, "/学校/１年１組/");
}

TEST_F(SettingsTest, ClassFolderSaveRefusesWhatTheOptionsSaveRefuses)
{
    const std::string before = kOptions + "[Class]\r\nfolder=/old\r\n";
    WriteBytes(Ini(), before);
    // A line break would end the value and turn the rest of the path into lines of their own. The
    // length 4 keeps the zero byte and the b after it; without it the string would stop at "/a", a
    // path that can be saved.
    for (const std::string& folder : { std::string("/絵文字😀"), std::string("/a\n[Class]\nfolder=/b"),
             std::string("/a\rb"), std::string("/a\0b", 4), std::string("/¥500") }) {
        try {
            SaveClassFolder(folder);
            ADD_FAILURE() << "no error for " << folder;
        } catch (const SettingsError& e) {
            EXPECT_STREQ(e.what(), "クラスのフォルダーのパスに使えない文字があります");
        }
        EXPECT_EQ(ReadBytes(Ini()), before);
    }

    // A file that is not read is not replaced; a folder that is not there, nor a disk that fills.
    const std::string tooLarge = kOptions + "; " + std::string(1u << 20, 'x') + "\r\n";
    WriteBytes(Ini(), tooLarge);
    EXPECT_THROW(SaveClassFolder("/c"), SettingsError);
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of text.
    EXPECT_TRUE(ReadBytes(Ini()) == tooLarge);
    WriteBytes(Ini(), before);
    try {
        // The limit is below the size of the file to be written. It lives inside the try block, so
        // it is gone before the handler and the checks after it run.
        const FileSizeLimit limit(10);
        SaveClassFolder("/c");
        ADD_FAILURE() << "a full disk took the file";
    } catch (const SettingsError& e) {
        EXPECT_EQ(std::string(e.what()), Ini() + " に書き込めません");
    }
    EXPECT_EQ(ReadBytes(Ini()), before);
    // The one entry is the settings file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1) << "no temporary left";
    // This moves the settings file for every later call, so it comes after the checks on the real
    // folder.
    platform.programFolder = dir.File("missing/");
    try {
        SaveClassFolder("/c");
        ADD_FAILURE() << "saved into a folder that is not there";
    } catch (const SettingsError& e) {
        EXPECT_EQ(std::string(e.what()), dir.File("missing/pikuno.ini") + " に書き込めません");
    }
}

} // namespace
