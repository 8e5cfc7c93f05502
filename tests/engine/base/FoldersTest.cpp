// Folders through the seam: paths joined whatever their '/', what a listing tells of its entries,
// a folder made, a rename that replaces nothing, the temporary and scratch folders, and the words
// for a folder that cannot be read.
#include "engine/base/Folders.h"

#include "engine/base/FileIo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(FoldersTest, PathsJoinedWhateverTheirSlash)
{
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
        const char* asFolder;
        const char* last;
        const char* parent;
    } cases[] = {
        { "/srv/1-2", "たろう", "/srv/1-2/たろう", "/srv/1-2/", "1-2", "/srv/" },
        { "/srv/1-2/", "たろう", "/srv/1-2/たろう", "/srv/1-2/", "1-2", "/srv/" },
        { "/srv/1-2//", "名簿.txt", "/srv/1-2//名簿.txt", "/srv/1-2//", "1-2", "/srv/" },
        { "1-2", "a", "1-2/a", "1-2/", "1-2", "./" },
        { "", "kekka.csv", "kekka.csv", "", "", "./" }, // the working folder
        { "/", "tmp", "/tmp", "/", "", "/" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(InFolder(c.folder, c.name), c.joined);
        EXPECT_EQ(AsFolder(c.folder), c.asFolder);
        EXPECT_EQ(FolderName(c.folder), c.last);
        EXPECT_EQ(ParentFolder(c.folder), c.parent);
    }
}

// Each entry with what it is, a link as what it points at once looked at; hidden entries left out.
// A path lies within a folder when it is the folder or under it, compared name by name.
TEST(FoldersTest, WhatLiesWithinAFolder)
{
    const struct {
        const char* path;
        const char* folder;
        bool within;
    } cases[] = {
        { "/srv/1-2/たろう", "/srv/1-2", true },
        { "/srv/1-2/たろう", "/srv/1-2/", true },
        { "/srv/1-2", "/srv/1-2", true },
        { "/srv/1-2/", "/srv/1-2", true },
        { "/srv/1-20", "/srv/1-2", false },
        { "/srv/1", "/srv/1-2", false },
        { "/srv", "/srv/1-2", false },
        { "/etc", "/srv/1-2", false },
        { "/etc", "/", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiesWithin(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

TEST(FoldersTest, AListingTellsWhatEachEntryIs)
{
    TempDir dir;
    fs::create_directory(dir.File("たろう"));
    WriteBytes(dir.File("名簿.txt"), "");
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    fs::create_directory_symlink(dir.File("たろう"), dir.File("linked"));
    fs::create_symlink(dir.File("名簿.txt"), dir.File("file link"));
    fs::create_symlink(dir.File("nowhere"), dir.File("gone"));
    fs::create_directory(dir.File(".sync"));
    WriteBytes(dir.File(".hidden"), "");

    const auto kinds = [&dir](EntryKinds told) {
        std::map<std::string, std::string> seen;
        const FolderListing listing = ListFolder(dir.Path(), told);
        EXPECT_EQ(listing.error, 0);
        for (const FolderEntry& entry : listing.entries)
            seen[entry.name] = "FfOU"[static_cast<int>(entry.kind)];
        return seen;
    };
    const std::map<std::string, std::string> looked { { "たろう", "F" }, { "名簿.txt", "f" }, { "fifo", "O" },
        { "linked", "F" }, { "file link", "f" }, { "gone", "U" } };
    EXPECT_EQ(kinds(EntryKinds::Looked), looked);
    std::map<std::string, std::string> told = looked;
    for (const char* link : { "linked", "file link", "gone" })
        told[link] = "U";
    EXPECT_EQ(kinds(EntryKinds::Told), told) << "a link is not looked at unless asked";

    EXPECT_EQ(NamesOf(ListFolder(dir.Path(), EntryKinds::Looked), EntryKind::Folder),
        (std::vector<std::string> { "linked", "たろう" }));
}

// A folder that cannot be listed has nothing in it and says why, in the words of the file seam.
TEST(FoldersTest, AFolderThatCannotBeListedSaysWhy)
{
    TempDir dir;
    WriteBytes(dir.File("plain"), "");
    const struct {
        std::string path;
        int error;
        const char* text;
    } cases[] = {
        { dir.File("missing"), ENOENT, "フォルダーが見つかりません" },
        { dir.File("plain"), ENOTDIR, "フォルダーではありません" },
        { dir.File("plain/below"), ENOTDIR, "フォルダーではありません" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const FolderListing listing = ListFolder(c.path, EntryKinds::Looked);
        EXPECT_EQ(listing.error, c.error);
        EXPECT_TRUE(listing.entries.empty());
        EXPECT_EQ(UnreadableFolderText(listing.error), c.text);
        EXPECT_FALSE(IsFolder(c.path));
        EXPECT_EQ(NothingAt(c.path), c.error == ENOENT) << "something is there, or the way to it is blocked";
    }
    // A link that points at nothing is something: a file there that cannot be read, not one gone.
    ASSERT_EQ(::symlink(dir.File("missing").c_str(), dir.File("dangling").c_str()), 0);
    EXPECT_FALSE(NothingAt(dir.File("dangling")));
    EXPECT_FALSE(NothingAt(dir.Path()));
    EXPECT_EQ(UnreadableFolderText(EACCES), "開けません（File access denied）");
    EXPECT_EQ(UnreadableFolderText(EIO), "開けません（I/O error 5）");
    EXPECT_EQ(UnreadableFolderText(0), "");
    EXPECT_TRUE(IsFolder(dir.Path()));
}

TEST(FoldersTest, AFolderIsMadeOnceAndNothingElseCountsAsOne)
{
    TempDir dir;
    MakeFolder(dir.File("1-2"));
    EXPECT_TRUE(fs::is_directory(dir.File("1-2")));
    MakeFolder(dir.File("1-2")); // there already
    fs::create_directory_symlink(dir.File("1-2"), dir.File("link"));
    MakeFolder(dir.File("link")); // a link to a folder is one
    WriteBytes(dir.File("plain"), "");
    const struct {
        std::string path;
        int error;
    } refused[] = {
        { dir.File("plain"), ENOTDIR }, // a file in the way
        { dir.File("missing/1-2"), ENOENT }, // no parent: the share is not there
        { dir.File("plain/1-2"), ENOTDIR },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.path);
        try {
            MakeFolder(c.path);
            ADD_FAILURE() << "made";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Errno(), c.error);
        }
    }
    MakeFolders(dir.File("a/b/c/"));
    EXPECT_TRUE(fs::is_directory(dir.File("a/b/c")));
    EXPECT_THROW(MakeFolders(dir.File("plain/b")), IoError);
}

// Renamed only where nothing else holds the name; a name that differs in case alone, on a share that
// tells no case apart, is the entry itself.
TEST(FoldersTest, ARenameReplacesNothing)
{
    TempDir dir;
    fs::create_directory(dir.File("a"));
    WriteBytes(dir.File("a/run"), "a's");
    fs::create_directory(dir.File("b"));
    fs::create_directory(dir.File("empty"));
    EXPECT_EQ(RenameWithoutReplacing(dir.File("a"), dir.File("b")), RenameOutcome::NameHeld);
    EXPECT_EQ(RenameWithoutReplacing(dir.File("a"), dir.File("empty")), RenameOutcome::NameHeld)
        << "an empty folder would be replaced by rename(2)";
    EXPECT_EQ(RenameWithoutReplacing(dir.File("missing"), dir.File("c")), RenameOutcome::NothingThere);
    fs::create_symlink(dir.File("a"), dir.File("a link"));
    EXPECT_EQ(RenameWithoutReplacing(dir.File("a link"), dir.File("a")), RenameOutcome::NameHeld)
        << "a link is not what it points at";
    EXPECT_EQ(RenameWithoutReplacing(dir.File("a"), dir.File("c")), RenameOutcome::Renamed);
    EXPECT_EQ(ReadBytes(dir.File("c/run")), "a's");
    EXPECT_EQ(RenameWithoutReplacing(dir.File("c"), dir.File("c")), RenameOutcome::Renamed);
    EXPECT_THROW(RenameWithoutReplacing(dir.File("c"), dir.File("missing/c")), IoError);
    EXPECT_TRUE(fs::exists(dir.File("c/run")));
}

TEST(FoldersTest, AStampChangesWithTheSizeOrTheTime)
{
    TempDir dir;
    WriteBytes(dir.File("f"), "abc");
    const auto first = StampOf(dir.File("f"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size, 3u);
    const timespec times[2] = { { 1'700'000'000, 5 }, { 1'700'000'000, 5 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("f").c_str(), times, 0), 0);
    const auto touched = StampOf(dir.File("f"));
    EXPECT_NE(touched, first);
    EXPECT_EQ(touched->seconds, 1'700'000'000);
    EXPECT_EQ(touched->Nanoseconds(), 1'700'000'000'000'000'005);
    EXPECT_FALSE(StampOf(dir.File("missing")).has_value());
}

// The scratch folder goes with everything in it; a temporary folder that is no folder is refused,
// not replaced by the root.
TEST(FoldersTest, TheScratchFolderGoesWithWhatItHolds)
{
    TempDir dir;
    std::string path;
    {
        const ScratchFolder scratch(dir.Path(), "pikuno-xlsx-");
        path = scratch.Path();
        EXPECT_EQ(FolderName(path).substr(0, 12), "pikuno-xlsx-");
        EXPECT_EQ(FolderName(path).size(), 18u);
        MakeFolder(InFolder(path, "inner"));
        WriteBytes(InFolder(path, "inner/book.xlsx"), "x");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_THROW(ScratchFolder(dir.File("missing"), "x"), IoError);

    const char* saved = std::getenv("TMPDIR");
    const std::string before = saved == nullptr ? "" : saved;
    WriteBytes(dir.File("plain"), "");
    ::setenv("TMPDIR", dir.File("plain").c_str(), 1);
    EXPECT_THROW(TemporaryFolder(), IoError);
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    EXPECT_EQ(AsFolder(TemporaryFolder()), dir.Path());
    if (saved == nullptr)
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", before.c_str(), 1);
}

} // namespace
