// The class list: the names a pupil's folder can take on any share, the list read and written
// as code page 932 with CR LF, and the class folder read with each pupil's folder.
#include "engine/formats/ClassList.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace {

struct NameCase {
    const char* name;
    const char* problem; // nullptr: the name is a pupil's
};

const std::vector<std::string> kOthers = { "たろう", "Hanako" };

constexpr NameCase kNames[] = {
    { "じろう", nullptr },
    { "さくら 2", nullptr }, // a blank inside is a name's own
    { "ｹﾝ", nullptr },
    { "Ａｙａ．", nullptr }, // full-width letters and dot are not the share's
    { "", "名前が空です" },
    { "たろう", "「たろう」はもう名簿にあります" },
    { "HANAKO", "「HANAKO」はもう名簿にあります" }, // a Windows share does not tell case apart
    { "a/b", "「a/b」には \\ / : * ? \" < > | は使えません" },
    { "a\\b", "「a\\b」には \\ / : * ? \" < > | は使えません" },
    { "what?", "「what?」には \\ / : * ? \" < > | は使えません" },
    { "a|b", "「a|b」には \\ / : * ? \" < > | は使えません" },
    { "a\tb", "「a\tb」には見えない制御文字があります" },
    { "a\xC2\x85", "「a\xC2\x85」には見えない制御文字があります" },
    { ".", "「.」は名前に使えません" },
    { "..", "「..」は名前に使えません" },
    { "けん.", "「けん.」の最後に点や空白は使えません" },
    { "けん ", "「けん 」の最後に点や空白は使えません" },
    { "けん　", "「けん　」の最後に点や空白は使えません" },
    { " けん", "「 けん」の最初に空白は使えません" },
    { "con", "「con」は Windows のフォルダー名に使えません" },
    { "LPT1.txt", "「LPT1.txt」は Windows のフォルダー名に使えません" },
    { "COM10", nullptr },
    { "😀", "「😀」には名簿に書けない文字があります" },
    { "¥", "「¥」には名簿に書けない文字があります" },
};

TEST(ClassListTest, NamesThatEveryShareTakes)
{
    for (const NameCase& c : kNames) {
        const auto problem = PupilNameProblem(c.name, kOthers);
        if (c.problem == nullptr)
            EXPECT_EQ(problem, std::nullopt) << c.name;
        else
            EXPECT_EQ(problem.value_or("(taken)"), c.problem) << c.name;
    }
    const std::string longest(255, 'a');
    EXPECT_EQ(PupilNameProblem(longest, {}), std::nullopt);
    EXPECT_EQ(PupilNameProblem(longest + "a", {}).value_or(""), "「" + longest + "a」は長すぎます（255 バイトまで）");
}

TEST(ClassListTest, ListIsReadAsWrittenAndLeavesOutWhatIsNoName)
{
    TempDir dir;
    EXPECT_TRUE(ReadClassList(dir.Path()).names.empty()); // no list yet: a new class
    EXPECT_EQ(ReadClassList(dir.Path()).error, "");

    WriteClassList(dir.Path(), { "たろう", "はなこ", "Ken" });
    EXPECT_EQ(ReadBytes(dir.File("名簿.txt")), *Utf8ToCp932("たろう\r\nはなこ\r\nKen\r\n"));
    EXPECT_EQ(ReadClassList(dir.Path()).names, (std::vector<std::string> { "たろう", "はなこ", "Ken" }));

    // Written by hand: LF or CR LF, blank lines, blanks around names, a name twice, a bad name.
    WriteBytes(dir.File("名簿.txt"), *Utf8ToCp932("  たろう \n\r\n\tはなこ　\r\nTAROU\r\nたろう\r\na/b\r\nけん"));
    const ClassList list = ReadClassList(dir.Path());
    EXPECT_EQ(list.names, (std::vector<std::string> { "たろう", "はなこ", "TAROU", "けん" }));
    EXPECT_EQ(list.skipped, 2);

    std::filesystem::remove(dir.File("名簿.txt"));
    std::filesystem::create_directory(dir.File("名簿.txt"));
    EXPECT_EQ(ReadClassList(dir.Path()).error, "ファイルではなくフォルダーです");
}

TEST(ClassListTest, ListWithANameThatIsNoneIsNotWritten)
{
    TempDir dir;
    WriteClassList(dir.Path(), { "たろう" });
    const std::string before = ReadBytes(dir.File("名簿.txt"));
    for (const std::vector<std::string>& names :
        { std::vector<std::string> { "はなこ", "ハナコ", "はなこ" }, std::vector<std::string> { "a:b" } }) {
        EXPECT_THROW(WriteClassList(dir.Path(), names), std::invalid_argument);
        EXPECT_EQ(ReadBytes(dir.File("名簿.txt")), before);
    }
    EXPECT_THROW(WriteClassList(dir.File("missing"), { "たろう" }), IoError);
}

// The class folder read once: the list's pupils in its order, each with the folder the records read
// for them, then the folders with no name in the list; hidden folders and files left out.
TEST(ClassListTest, AClassFolderIsReadOnceWithEachPupilsFolder)
{
    TempDir dir;
    WriteClassList(dir.Path(), { "Taro", "はなこ" });
    for (const char* folder : { "taro", "山田", ".sync" })
        std::filesystem::create_directory(dir.File(folder));
    WriteBytes(dir.File("メモ.txt"), "");
    const ClassFolder found = ReadClassFolder(dir.Path());
    EXPECT_EQ(found.error, 0);
    EXPECT_TRUE(found.list.present);
    std::string pupils;
    for (const ClassPupil& p : found.pupils)
        pupils += p.name + (p.listed ? "" : "*") + " " + p.folder + "\n";
    EXPECT_EQ(pupils,
        "Taro " + dir.File("taro/") + "\nはなこ " + dir.File("はなこ/") + "\n山田* " + dir.File("山田/") + "\n");
}

// Whether a folder is a class's, and why one cannot be read.
TEST(ClassListTest, AClassFolderHoldsAList)
{
    TempDir dir;
    for (const char* folder : { "class", "results", "listfolder", "listfolder/名簿.txt" })
        std::filesystem::create_directory(dir.File(folder));
    WriteClassList(dir.File("class"), {});
    WriteBytes(dir.File("plain"), "");
    const struct {
        const char* folder;
        bool present;
        const char* listError;
        int error;
    } cases[] = {
        { "class", true, "", 0 },
        { "results", false, "", 0 },
        { "listfolder", true, "ファイルではなくフォルダーです", 0 },
        { "missing", false, "", ENOENT },
        { "plain", false, "開けません（Invalid filename）", ENOTDIR },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const ClassFolder found = ReadClassFolder(dir.File(c.folder));
        EXPECT_EQ(found.list.present, c.present);
        EXPECT_EQ(found.list.error, c.listError);
        EXPECT_EQ(found.error, c.error);
    }
}

} // namespace

namespace {

std::string ListBytes(const std::vector<std::string>& names)
{
    std::string bytes;
    for (const std::string& name : names)
        bytes += *Utf8ToCp932(name) + "\r\n";
    return bytes;
}

// Two machines saved the class list while their synced folder was apart: the service keeps one
// under the name and the other as its conflict copy. The copies are found by every service's
// name, and the lists taken together keep the list's order and then each copy's new names.
TEST(ClassListTest, ASyncServicesConflictCopiesOfTheListAreFoundAndMerged)
{
    TempDir dir;
    WriteBytes(dir.File("名簿.txt"), ListBytes({ "たろう", "はなこ", "Ken" }));
    const std::vector<std::pair<std::string, std::vector<std::string>>> copies = {
        { "名簿.sync-conflict-20240310-101112-ABCDEFG.txt", { "たろう", "じろう", "ken", "さくら" } },
        { "名簿 (conflicted copy 2024-03-10 101112).txt", { "さくら", "ゆい", "a/b" } },
        { "名簿 (先生's conflicted copy 2024-03-10).txt", {} },
        { "名簿-PC-ROOM2.txt", { "はると" } },
    };
    for (const auto& [name, names] : copies)
        WriteBytes(dir.File(name), ListBytes(names));
    for (const char* none :
        { "名簿.txt.bak", "名簿 (copy).txt", ".syncthing.名簿.txt.tmp", "~名簿.txt.tmp", ".~lock.名簿.txt#", "名簿.TXT",
            "名簿.sync-conflict-20240310-101112-ABCDEFG.csv", "クラス名簿.sync-conflict-20240310-101112-ABCDEFG.txt" })
        WriteBytes(dir.File(none), ListBytes({ "だれか" }));
    std::filesystem::create_directory(dir.File("名簿-PC-ROOM3.txt")); // a folder is read as no list

    EXPECT_EQ(ClassListConflicts(dir.Path()),
        (std::vector<std::string> { "名簿 (conflicted copy 2024-03-10 101112).txt",
            "名簿 (先生's conflicted copy 2024-03-10).txt", "名簿-PC-ROOM2.txt", "名簿-PC-ROOM3.txt",
            "名簿.sync-conflict-20240310-101112-ABCDEFG.txt" }));
    const ClassList merged = MergedClassList(dir.Path());
    EXPECT_EQ(
        merged.names, (std::vector<std::string> { "たろう", "はなこ", "Ken", "さくら", "ゆい", "はると", "じろう" }));
    EXPECT_EQ(merged.skipped, 1) << "a/b, which is no name; a name both hold is none to skip";
    EXPECT_EQ(merged.error, "ファイルではなくフォルダーです");
    EXPECT_EQ(ReadClassList(dir.Path()).names, (std::vector<std::string> { "たろう", "はなこ", "Ken" }))
        << "the list itself stays as it is";
    EXPECT_TRUE(ClassListConflicts(dir.File("missing/")).empty());
}

} // namespace
