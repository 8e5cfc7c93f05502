// The class settings saved: the list written and the renamed pupils' folders moved along, all or
// nothing, and the pupil at this machine kept where they still are.
#include "engine/records/ClassSetup.h"

#include "engine/base/Cp932.h"
#include "engine/formats/ClassList.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::string kLong(250, 'x'); // a pupil's name, too long for a path deep in the share

struct SetupCase {
    const char* name;
    std::vector<std::string> folders; // the pupils' folders before, each holding a file of its own name
    std::vector<ListedName> names; // the list as left; the list before holds every `folder` given
    std::string error; // "" when saved
    std::vector<std::string> after; // the class folder's entries after, in any order, a folder as "name:whose"
    const char* list; // the list after
    bool deep = false; // the class folder so deep in the share that a long name is too long a path there
    rlim_t room = RLIM_INFINITY; // how large a file may grow while the list is written
};

const SetupCase kSetups[] = {
    { "a rename takes the pupil's results along", { "たろう", "はなこ" },
        { { "太郎", "たろう" }, { "はなこ", "はなこ" } }, "", { "はなこ:はなこ", "太郎:たろう", "名簿.txt" },
        "太郎\r\nはなこ\r\n" },
    { "the same name: its folder left as it is", { "太郎" }, { { "太郎", "太郎" } }, "", { "名簿.txt", "太郎:太郎" },
        "太郎\r\n" },
    { "a pupil without a folder yet has nothing to take", {}, { { "太郎", "たろう" } }, "", { "名簿.txt" },
        "太郎\r\n" },
    { "a name added and one removed move nothing", { "たろう", "けん" }, { { "たろう", "たろう" }, { "はなこ", "" } },
        "", { "けん:けん", "たろう:たろう", "名簿.txt" }, "たろう\r\nはなこ\r\n" },
    { "a change of case only: a share that tells none finds the folder itself", { "ken" }, { { "Ken", "ken" } }, "",
        { "Ken:ken", "名簿.txt" }, "Ken\r\n" },
    { "the folder found as the records find it, case aside", { "ken" }, { { "けんじ", "Ken" } }, "",
        { "けんじ:ken", "名簿.txt" }, "けんじ\r\n" },
    { "two pupils who swap names keep their own results", { "あおい", "いつき" },
        { { "いつき", "あおい" }, { "あおい", "いつき" } }, "", { "あおい:いつき", "いつき:あおい", "名簿.txt" },
        "いつき\r\nあおい\r\n" },
    { "a chain of renames, each after the name it takes is free", { "a", "b" }, { { "b", "a" }, { "c", "b" } }, "",
        { "b:a", "c:b", "名簿.txt" }, "b\r\nc\r\n" },
    { "a new name that another folder holds: nothing changes", { "けん", "ケン", "はなこ" },
        { { "ケン", "けん" }, { "はなこ", "はなこ" } },
        "「けん」の結果のフォルダーを「ケン」に変えられません（同じ名前のフォルダーがもうあります）\n何も保存していませ"
        "ん",
        { "けん:けん", "ケン:ケン", "はなこ:はなこ", "名簿.txt" }, "けん\r\nはなこ\r\n" },
    { "a new name held by a folder of another case: nothing changes", { "a", "KEN" }, { { "ken", "a" } },
        "「a」の結果のフォルダーを「ken」に変えられません（同じ名前のフォルダーがもうあります）\n何も保存していません",
        { "KEN:KEN", "a:a", "名簿.txt" }, "a\r\n" },
    { "a folder that cannot be renamed: those renamed before it are put back", { "a", "b" },
        { { "c", "b" }, { kLong, "a" } },
        "「a」の結果のフォルダーを「" + kLong + "」に変えられません（I/O error 36）\n何も保存していません",
        { "a:a", "b:b", "名簿.txt" }, "b\r\na\r\n", true },
    { "a list that cannot be written: the folders are put back", { "たろう", "はなこ" },
        { { "太郎", "たろう" }, { "はなこ", "はなこ" } }, "{list} に書き込めません（I/O error 27）",
        { "たろう:たろう", "はなこ:はなこ", "名簿.txt" }, "たろう\r\nはなこ\r\n", false, 10 },
    { "a name that cannot be a pupil's: nothing changes", { "a" }, { { "a/b", "a" } },
        "「a/b」には \\ / : * ? \" < > | は使えません", { "a:a", "名簿.txt" }, "a\r\n" },
};

// The entries of a class folder, a folder as "name:whose" after the file it holds.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string text = entry.path().filename().string();
        if (entry.is_directory()) {
            for (const auto& file : fs::directory_iterator(entry.path()))
                text += ":" + file.path().filename().string();
        }
        entries.push_back(text);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A class folder below folders of long names, so that its own path is nearly as long as a path may be.
std::string DeepFolder(const TempDir& dir)
{
    constexpr std::size_t kDepth
        = 3946; // a long name's path past the 4095 bytes of PATH_MAX, every other path short of it
    std::string folder = dir.Path();
    while (folder.size() + 201 < kDepth)
        folder += std::string(200, 'd') + "/";
    folder += std::string(kDepth - folder.size() - 1, 'e') + "/";
    fs::create_directories(folder);
    return folder + "1-2";
}

TEST(ClassSetupTest, WhatIsLeftOnDisk)
{
    for (const SetupCase& c : kSetups) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string classFolder = c.deep ? DeepFolder(dir) : dir.File("1-2");
        fs::create_directory(classFolder);
        std::vector<std::string> before;
        for (const ListedName& entry : c.names) {
            if (!entry.folder.empty())
                before.push_back(entry.folder);
        }
        WriteClassList(classFolder, before);
        for (const std::string& folder : c.folders) {
            fs::create_directory(classFolder + "/" + folder);
            WriteBytes(classFolder + "/" + folder + "/" + folder, "");
        }
        std::string error;
        try {
            const FileSizeLimit limit(c.room);
            const ClassSetupDone done = SetUpClass({ classFolder, c.names, true, {}, {} });
            EXPECT_EQ(done.folder, classFolder + "/");
            for (const ListedName& entry : done.names)
                EXPECT_EQ(entry.folder, entry.name) << "the folder each name of the list has now";
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::string expected = c.error;
        if (const auto at = expected.find("{list}"); at != std::string::npos)
            expected.replace(at, 6, classFolder + "/名簿.txt");
        EXPECT_EQ(error, expected);
        std::vector<std::string> after = c.after;
        std::sort(after.begin(), after.end());
        EXPECT_EQ(Entries(classFolder), after);
        EXPECT_EQ(Cp932ToUtf8(ReadBytes(classFolder + "/名簿.txt")), c.list);
    }
}

// The folder a rename would look in is no folder: the share says so before anything is moved.
TEST(ClassSetupTest, AClassFolderThatCannotBeListedMovesNothing)
{
    TempDir dir;
    WriteBytes(dir.File("plain"), "");
    try {
        SetUpClass({ dir.File("plain"), { { "b", "a" } }, true, {}, {} });
        ADD_FAILURE() << "saved into a file";
    } catch (const ClassSetupError& e) {
        EXPECT_EQ(e.what(), "クラスのフォルダー " + dir.File("plain") + " を読めません（フォルダーではありません）");
    }
    EXPECT_EQ(ReadBytes(dir.File("plain")), "");
}

struct PupilCase {
    const char* name;
    const char* folder; // the class folder chosen: "1-2", "1-2/", or "" for no class
    bool writeList;
    std::vector<ListedName> names;
    const char* inUse; // the class folder in use until now
    const char* pupil; // chosen at this machine until now
    const char* kept; // the pupil after
};

const PupilCase kPupils[] = {
    { "the same class, the list as it was", "1-2", false, { { "たろう", "たろう" }, { "はなこ", "はなこ" } }, "1-2/",
        "たろう", "たろう" },
    { "the same class given with its '/'", "1-2/", false, { { "たろう", "たろう" } }, "1-2/", "たろう", "たろう" },
    { "renamed: the same child under the new name", "1-2", true, { { "太郎", "たろう" }, { "はなこ", "はなこ" } },
        "1-2/", "たろう", "太郎" },
    { "taken off the list", "1-2", true, { { "はなこ", "はなこ" } }, "1-2/", "たろう", "" },
    { "another pupil renamed", "1-2", true, { { "たろう", "たろう" }, { "花子", "はなこ" } }, "1-2/", "たろう",
        "たろう" },
    { "another class", "1-2", false, { { "たろう", "たろう" } }, "3-4/", "たろう", "" },
    { "no class", "", false, {}, "1-2/", "たろう", "" },
    { "nobody chosen", "1-2", true, { { "太郎", "たろう" } }, "1-2/", "", "" },
};

TEST(ClassSetupTest, ThePupilAtThisMachineStaysWhereTheyAre)
{
    for (const PupilCase& c : kPupils) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir.File("1-2"));
        const auto in = [&dir](const std::string& folder) { return folder.empty() ? folder : dir.File(folder); };
        const ClassSetupDone done = SetUpClass({ in(c.folder), c.names, c.writeList, in(c.inUse), c.pupil });
        EXPECT_EQ(done.pupil, c.kept);
        EXPECT_EQ(done.folder, *c.folder == '\0' ? std::string() : dir.File("1-2/"));
    }
}

} // namespace
