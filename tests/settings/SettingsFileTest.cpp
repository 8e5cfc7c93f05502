// The settings file as the file system can hand it over: things that are not files, files too
// large, read-only files, links, and saves killed part-way.
#include "engine/base/FileIo.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A save with all options on adds keys to this section, so the bytes tell whether the file was
// written.
const std::string kKanjiOn = "[Setting]\r\nkanji=1\r\n";

// What a save could change about the thing at a path, link or not.
std::string LookAt(const std::string& path)
{
    struct stat info { };
    // lstat looks at a link itself, not at its target, so a link replaced by a plain file shows as
    // another mode and inode.
    if (::lstat(path.c_str(), &info) != 0)
        return "nothing";
    // The inode shows a file replaced by another, the time one rewritten in place with the same
    // size. The access time is left out, since a mere read may change it.
    std::string look = std::to_string(info.st_mode) + " inode " + std::to_string(info.st_ino) + " size "
        + std::to_string(info.st_size) + " changed " + std::to_string(info.st_mtim.tv_sec) + "."
        + std::to_string(info.st_mtim.tv_nsec);
    if (S_ISLNK(info.st_mode))
        look += " -> " + fs::read_symlink(path).string();
    return look;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order; sorted names can be compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// The outcome of a save with all four options on: the error's message, or "saved". Exceptions
// other than SettingsError pass through and fail the test.
std::string SaveError(const std::string& path = "/saved.csv")
{
    try {
        SaveSettings(path, true, true, true, true);
    } catch (const SettingsError& e) {
        return e.what();
    }
    return "saved";
}

// The hooks are global, so they are cleared before and after each test; one left set would change
// the saves of the tests that follow.
class SettingsFileTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        replaceFileTestHooks = {};
    }
    void TearDown() override { replaceFileTestHooks = {}; }
    // Quiz state that no load leaves, so that a load that changes nothing shows.
    static void Spoil()
    {
        // The opposite of what a file without these keys gives, which is kanji off and output on.
        // Had LoadSettings left them alone, State() would differ from Defaults().
        user.problemFile = "/before.csv";
        user.kanji = true;
        user.output = false;
    }
};

constexpr std::uintmax_t kMiB = 1u << 20;

// kKanjiOn and a comment line that makes the file `size` bytes long.
void WriteKanjiOn(const std::string& path, std::uintmax_t size)
{
    // The 4 bytes are "; " and CR LF. `size` must be at least 24, the 20 bytes of kKanjiOn and
    // these 4, or the unsigned subtraction wraps round.
    WriteBytes(path, kKanjiOn + "; " + std::string(size - kKanjiOn.size() - 4, 'x') + "\r\n");
}

// For each thing that is not read, a load must give the reason and the defaults, and a save must
// fail without changing anything in the folder.
TEST_F(SettingsFileTest, OnlyARegularFileOfAtMost1MiBIsRead)
{
    struct NotReadCase {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why; // for the log
    };
    // Opening a FIFO to read can wait for a writer without end, and /dev/zero never runs out, so
    // the kind of file has to be checked before its bytes are read. For a link, it is the target's
    // kind and size that count.
    const NotReadCase cases[] = {
        { "FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
            "ふつうのファイルではありません" },
        { "link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
            "ふつうのファイルではありません" },
        { "folder", [](const std::string& path) { fs::create_directory(path); }, "ファイルではなくフォルダーです" },
        { "one byte over 1 MiB", [](const std::string& path) { WriteKanjiOn(path, kMiB + 1); },
            "ファイルが大きすぎます" },
        { "a link to a file over 1 MiB",
            [&](const std::string& path) {
                WriteKanjiOn(dir.File("large.ini"), 3 * kMiB);
                // The target is relative to the link's own folder, so this finds the large.ini
                // made beside it.
                fs::create_symlink("large.ini", path);
            },
            "ファイルが大きすぎます" },
    };
    for (const NotReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(Ini());
        // Taken after the thing is made and before the load, so the comparisons below cover the
        // load and the save together.
        const std::string before = LookAt(Ini());
        const Names entries = Entries(dir.Path());
        // is_regular_file follows links, so the large file behind a link is compared too, while
        // the FIFO and /dev/zero are not read by the test itself.
        const std::string bytes = fs::is_regular_file(Ini()) ? ReadBytes(Ini()) : "";
        Spoil();
        EXPECT_EQ(LoadSettings(), std::optional<std::string>(c.why));
        EXPECT_EQ(State(), Defaults());
        EXPECT_EQ(SaveError(), Ini() + " に書き込めません") << "a save would lose what is there";
        EXPECT_EQ(LookAt(Ini()), before);
        // EXPECT_TRUE on the comparison, because EXPECT_EQ would print the whole megabyte on a
        // failure.
        if (!bytes.empty()) {
            EXPECT_TRUE(ReadBytes(Ini()) == bytes) << "the file is left byte for byte";
        }
        EXPECT_EQ(Entries(dir.Path()), entries);
        // Everything goes, large.ini included, so that the next case can make its own thing at the
        // same path.
        for (const std::string& name : entries)
            fs::remove_all(dir.File(name));
    }

    // 1 MiB itself is read, and kept whole by a save, with its line of nearly 1 MiB.
    const std::string head = "[File]\r\nini=\"" + std::string(5000, 'a') + "\"\r\n";
    const std::string tail = "\r\n[Setting]\r\ncolor=1\r\n";
    // Fills the file to exactly 1 MiB; the 2 is for the "; " in front, and the line's CR LF is
    // already in `tail`.
    const std::string comment = "; " + std::string(kMiB - head.size() - tail.size() - 2, 'x');
    WriteBytes(Ini(), head + comment + tail);
    ASSERT_EQ(fs::file_size(Ini()), kMiB);
    EXPECT_EQ(LoadSettings(), std::nullopt);
    // The quotes are dropped and the path of 5000 letters is cut to 2047. The digits are kanji,
    // output, shuffle and color; only color is in the file, the others are defaults.
    EXPECT_EQ(State(), std::string(2047, 'a') + "|0101");

    SaveSettings("/n.csv", true, false, false, true);
    // color keeps its line and the three missing keys follow it in the same section. The long path
    // is gone, so the file is now below 1 MiB.
    const std::string saved
        = "[File]\r\nini=/n.csv\r\n" + comment + "\r\n[Setting]\r\ncolor=1\r\nkanji=1\r\noutput=0\r\nshuffle=0\r\n";
    EXPECT_TRUE(ReadBytes(Ini()) == saved);
    EXPECT_EQ(Loaded(), "/n.csv|1001");

    // A save that would take the file past 1 MiB is refused: the next start would not read it.
    const std::string longPath = "/" + std::string(kMiB - saved.size() + 10, 'b') + ".csv";
    // The path is 15 bytes longer than the room left and replaces the 6 of "/n.csv", and the
    // options keep their lengths, so the file would end 9 bytes above 1 MiB.
    EXPECT_EQ(SaveError(longPath), Ini() + " に書き込めません");
    EXPECT_TRUE(ReadBytes(Ini()) == saved);
}

// The read-only case needs an ordinary user: root may write any file. As root, a child process
// becomes nobody (65534) in a folder that nobody owns.
TEST_F(SettingsFileTest, ReadOnlyFileIsNotReplaced)
{
    // The effective id is what the system checks file access against.
    const bool root = ::geteuid() == 0;
    std::string folder = dir.Path();
    if (root) {
        // mkdtemp writes the chosen name over the XXXXXX, so it needs the string's own buffer.
        folder = (fs::temp_directory_path() / "pikuno-nobody-XXXXXX").string();
        ASSERT_NE(::mkdtemp(folder.data()), nullptr);
        // A new file beside the settings file needs write access to the folder. With it, only the
        // file's mode can make the difference.
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        folder += "/";
    }
    const std::string ini = folder + "pikuno.ini";
    struct ModeCase {
        mode_t mode;
        bool saved;
    };
    // Renaming over a file asks for rights on the folder, not on the file, so mode 0444 alone
    // would not stop a replacement; the save has to respect it by itself.
    const ModeCase cases[] = { { 0444, false }, { 0644, true } }; // the second shows that only the mode stops it
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        WriteBytes(ini, kKanjiOn);
        ASSERT_EQ(::chmod(ini.c_str(), c.mode), 0);
        if (root) {
            ASSERT_EQ(::chown(ini.c_str(), 65534, 65534), 0);
        }
        // A child, because a process that has given up root this way cannot take it back, and the
        // parent still needs it for the next case.
        const int status = InChild([&] {
            // Groups first, then the group id, the user id last: after setuid the process may no
            // longer change its groups.
            if (root && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 77;
            platform.programFolder = folder;
            const std::string error = SaveError();
            // An error with any other text gives 2, so it fails the test and is not taken for the
            // expected refusal.
            return error == "saved" ? 0 : error == ini + " に書き込めません" ? 1 : 2;
        });
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "cannot become the user nobody";
        EXPECT_EQ(WEXITSTATUS(status), c.saved ? 0 : 1);
        // The old bytes must be there exactly when the save was refused.
        EXPECT_EQ(ReadBytes(ini) == kKanjiOn, !c.saved);
        EXPECT_EQ(fs::status(ini).permissions(), static_cast<fs::perms>(c.mode)) << "the file keeps its mode";
        EXPECT_EQ(Entries(folder), Names { "pikuno.ini" });
    }
    // Only the folder made here for nobody; otherwise `folder` is the fixture's own.
    if (root)
        fs::remove_all(folder);
}

TEST_F(SettingsFileTest, LinkedFileIsWrittenThroughItsLink)
{
    struct LinkCase {
        const char* name;
        // Made in this order; a link may be made before the thing it points at exists.
        std::vector<std::pair<std::string, std::string>> links; // name in the folder, what it points at
        const char* target; // in the folder
        bool exists;
    };
    // In the last case the save must create the target, not put a file in the place of the link.
    const LinkCase cases[] = {
        { "relative link into another folder", { { "pikuno.ini", "real/settings.ini" } }, "real/settings.ini", true },
        { "absolute link", { { "pikuno.ini", dir.File("real/absolute.ini") } }, "real/absolute.ini", true },
        { "link to a link", { { "pikuno.ini", "hop.ini" }, { "hop.ini", "real/chain.ini" } }, "real/chain.ini", true },
        { "link to nothing yet", { { "pikuno.ini", "real/new.ini" } }, "real/new.ini", false },
    };
    const std::string other = "[Other]\r\nk=v\r\n";
    const std::string written
        = "[File]\r\nini=/saved.csv\r\n[Setting]\r\nkanji=1\r\noutput=1\r\nshuffle=1\r\ncolor=1\r\n";
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directory(dir.File("real"));
        Names names;
        for (const auto& [name, to] : c.links) {
            fs::create_symlink(to, dir.File(name));
            names.push_back(name);
        }
        if (c.exists) {
            WriteBytes(dir.File(c.target), other);
            // Not the 0644 that a new file gets, so a target replaced without its mode would show.
            fs::permissions(dir.File(c.target), static_cast<fs::perms>(0640));
        }
        std::vector<std::string> links;
        // Taken before the save; the inode and the time in them would give away a link that was
        // removed and made again.
        for (const auto& link : c.links)
            links.push_back(LookAt(dir.File(link.first)));

        EXPECT_EQ(SaveError(), "saved");
        // The other section stays in front and both of the save's sections are added at the end,
        // [File] first as neither was there.
        EXPECT_EQ(ReadBytes(dir.File(c.target)), (c.exists ? other : "") + written);
        EXPECT_EQ(fs::status(dir.File(c.target)).permissions(), static_cast<fs::perms>(c.exists ? 0640 : 0644));
        for (std::size_t i = 0; i < c.links.size(); ++i)
            EXPECT_EQ(LookAt(dir.File(c.links[i].first)), links[i]) << "the link stays as it was";
        EXPECT_EQ(Loaded(), "/saved.csv|1111");
        names.push_back("real");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(Entries(dir.Path()), names);
        // A temporary file could be left beside the link or beside its target, so both folders are
        // checked.
        EXPECT_EQ(Entries(dir.File("real")), Names { fs::path(c.target).filename().string() });
        for (const std::string& name : Entries(dir.Path()))
            fs::remove_all(dir.File(name));
    }
}

// The step at which the child kills itself. It is a global because the hook's lambda captures
// nothing.
const char* g_killAt = nullptr;

// A child runs a save and dies at one step; the parent looks at what is left, then saves again
// over it.
TEST_F(SettingsFileTest, KilledSaveLeavesTheOldOrTheNewFileAndNothingAfterTheNextSave)
{
    struct KillCase {
        const char* step;
        bool named; // a temporary file named from its creation, as without O_TMPFILE
        bool replaced; // the file holds the new bytes
        bool leftover; // the killed save left its temporary file
    };
    // A file without a name vanishes with its process, so nothing is left until "linked" gives it
    // one. A named file is left from "created" on. Renaming turns the temporary into the settings
    // file, so from then on the new bytes are there and no leftover is.
    const KillCase cases[] = {
        { "created", false, false, false },
        { "written", false, false, false },
        { "synced", false, false, false },
        { "linked", false, false, true },
        { "renamed", false, true, false },
        { "done", false, true, false },
        { "created", true, false, true },
        { "written", true, false, true },
        { "synced", true, false, true },
        { "linked", true, false, true },
        { "renamed", true, true, false },
    };
    const std::string old = "; kept\r\n" + kKanjiOn;
    // [Setting] is already there and is filled up in place; [File] is missing and goes to the end.
    const std::string saved = "; kept\r\n[Setting]\r\nkanji=1\r\noutput=1\r\nshuffle=1\r\ncolor=1\r\n"
                              "[File]\r\nini=/saved.csv\r\n";
    for (const KillCase& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.named ? ", named" : ", unnamed"));
        WriteBytes(Ini(), old);
        // The hooks are set in the child only, so the parent's own save below runs through to its
        // end.
        const int status = InChild([&] {
            g_killAt = c.step;
            replaceFileTestHooks.namedTemporary = c.named;
            replaceFileTestHooks.step = [](const char* step) {
                // SIGKILL cannot be caught: no destructor or other cleanup runs, as when the
                // process is killed from outside.
                if (std::strcmp(step, g_killAt) == 0)
                    std::raise(SIGKILL);
            };
            SaveError();
            return 0;
        });
        // A child that never comes to the step returns 0, which would otherwise look like a save
        // that worked.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was not reached";
        EXPECT_EQ(ReadBytes(Ini()), c.replaced ? saved : old);
        // Two are the settings file and the leftover temporary.
        EXPECT_EQ(Entries(dir.Path()).size(), c.leftover ? 2u : 1u);

        EXPECT_EQ(SaveError(), "saved") << "the next save";
        EXPECT_EQ(ReadBytes(Ini()), saved);
        // The killed child's id no longer runs, so this save may remove its file.
        EXPECT_EQ(Entries(dir.Path()), Names { "pikuno.ini" });
    }
}

// One save faces all the leftovers at once and must remove only those whose name shows an owner
// that is gone.
TEST_F(SettingsFileTest, SaveRemovesOnlyLeftoversOfSavesThatAreGone)
{
    const std::string dead = std::to_string(DeadPid());
    const std::string self = std::to_string(::getpid());
    struct LeftoverCase {
        std::string name;
        bool removed;
    };
    // The temporary's name up to the process id; it starts with the name of the file being saved.
    const std::string ours = TemporaryPrefix("pikuno.ini");
    // After the prefix comes a process id, then perhaps a dash and more. Without an id, with a
    // letter straight after it, or with a number too large for an id, the file stays. The substr
    // calls cut "pikuno.ini" off the prefix to put the same marker behind another file's name.
    const LeftoverCase cases[] = {
        { ours + dead, true },
        { ours + dead + "-3", true },
        { ours + dead + "-a1B2c3", true },
        { ours + self, true }, // this process's id on a file it did not leave
        { ours + "1", false }, // a process that runs
        { ours, false },
        { ours + dead + "x", false },
        { ours + "99999999999", false },
        // This machine's leftover for any other file of the folder goes too.
        { "other.ini" + ours.substr(std::string("pikuno.ini").size()) + dead, true },
        { "kekka20240309140507.csv" + ours.substr(std::string("pikuno.ini").size()) + dead + "-2", true },
        { ours + dead + "-folder", false },
        // Another machine's on a share: its process ids are not this machine's to judge.
        { "pikuno.ini.tmpanother-machine-" + dead, false },
        { "pikuno.ini.tmp" + dead, false },
    };
    // The settings file is not there beforehand; the save makes it, so it belongs to what is
    // expected.
    Names kept { "pikuno.ini" };
    for (const LeftoverCase& c : cases) {
        // A folder with a leftover's name, whose id is dead, must stay: only files are removed.
        if (c.name.ends_with("-folder"))
            fs::create_directory(dir.File(c.name));
        else
            WriteBytes(dir.File(c.name), "leftover");
        if (!c.removed)
            kept.push_back(c.name);
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(SaveError(), "saved");
    EXPECT_EQ(Entries(dir.Path()), kept);
}

} // namespace
