// New files that appear whole or not at all, under a name that nothing holds, by every way a file
// system allows.
#include "engine/base/FileIo.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// From what the file system offers best to the last resort.
struct Way {
    const char* name;
    ReplaceFileTestHooks hooks;
    std::size_t namesOnceLinked; // the name, and the temporary file's while it is not removed yet
};
const Way kWays[] = {
    { "unnamed temporary, linked", {}, 1 },
    { "named temporary, linked", { .namedTemporary = true }, 2 },
    { "named temporary, renamed without replacing", { .namedTemporary = true, .noHardLinks = true }, 1 },
    { "named temporary, link says EIO (rclone), renamed without replacing",
        { .namedTemporary = true, .noHardLinks = true, .linkError = EIO }, 1 },
    { "named temporary, renamed under a claim",
        { .namedTemporary = true, .noHardLinks = true, .noExclusiveRename = true }, 2 },
    { "named temporary, copied into an exclusive create",
        { .namedTemporary = true, .noHardLinks = true, .noExclusiveRename = true, .noFolders = true }, 2 },
};

std::function<void(OutputFile&)> Writes(const std::string& bytes)
{
    return [bytes](OutputFile& file) { file.Write(bytes); };
}

class NewFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_umask = ::umask(027); }
    void TearDown() override
    {
        replaceFileTestHooks = {};
        ::umask(m_umask);
    }

private:
    mode_t m_umask = 0;
};

TEST_F(NewFileTest, EveryWayCreatesTheWholeFileAndNeverReplacesOne)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        replaceFileTestHooks = way.hooks;
        const std::string path = dir.File("drill.csv");
        CreateNewFile(path, Writes("1,+,1\r\n"));
        EXPECT_EQ(ReadBytes(path), "1,+,1\r\n");
        EXPECT_EQ(
            fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << "0644 less the umask";
        try {
            CreateNewFile(path, Writes("2,+,2\r\n"));
            ADD_FAILURE() << "an existing file was replaced";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Errno(), EEXIST);
        }
        EXPECT_EQ(ReadBytes(path), "1,+,1\r\n");

        // The next name of the series where one is held, by anything: a link to nowhere, a folder.
        fs::create_symlink(dir.File("nowhere"), dir.File("kekka_2.csv"));
        fs::create_directory(dir.File("kekka_3.csv"));
        int writes = 0;
        const auto counted = [&writes](OutputFile& file) {
            ++writes;
            file.Write("run");
        };
        EXPECT_EQ(CreateUnique(dir.File("kekka"), ".csv", counted), dir.File("kekka.csv"));
        EXPECT_EQ(FreeName(dir.File("kekka"), ".csv"), dir.File("kekka_4.csv"));
        EXPECT_EQ(CreateUnique(dir.File("kekka"), ".csv", counted), dir.File("kekka_4.csv"));
        EXPECT_EQ(writes, 2) << "written once, whatever the names tried";
        EXPECT_EQ(ReadBytes(dir.File("kekka_4.csv")), "run");
        EXPECT_FALSE(fs::exists(dir.File("nowhere"))) << "a link at the name is not followed";
        EXPECT_EQ(dir.Entries(), (Names { "drill.csv", "kekka.csv", "kekka_2.csv", "kekka_3.csv", "kekka_4.csv" }))
            << "nothing left behind";
    }
}

std::string g_placed;
std::uintmax_t g_namesWhenPlaced = 0;

// A share that speaks SFTP has no word for "the name is held": sshfs says EPERM where another
// machine took the name a moment before. The next name is taken all the same, by the way the file
// system offers, and an existing file stays held.
TEST_F(NewFileTest, ANameThatTheShareCallsNotPermittedButIsHeldIsPassedBy)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        replaceFileTestHooks = way.hooks;
        replaceFileTestHooks.heldNameNotPermitted = true;
        replaceFileTestHooks.step = [](const char* step) {
            if (std::strcmp(step, "linked") == 0)
                g_namesWhenPlaced = fs::hard_link_count(g_placed);
        };
        WriteBytes(dir.File("kekka.csv"), "held");
        g_placed = dir.File("kekka_2.csv");
        EXPECT_EQ(CreateUnique(dir.File("kekka"), ".csv", Writes("run")), dir.File("kekka_2.csv"));
        EXPECT_EQ(ReadBytes(dir.File("kekka_2.csv")), "run");
        const bool links = way.hooks.namedTemporary && !way.hooks.noHardLinks;
        EXPECT_EQ(g_namesWhenPlaced, links ? 2u : 1u) << "placed the way the file system offers";
        try {
            CreateNewFile(dir.File("kekka.csv"), Writes("again"));
            ADD_FAILURE() << "an existing file was replaced";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Errno(), EEXIST);
        }
        EXPECT_EQ(ReadBytes(dir.File("kekka.csv")), "held");
        EXPECT_EQ(dir.Entries(), (Names { "kekka.csv", "kekka_2.csv" })) << "nothing left behind";
    }
}

// A disk that fills up at the first byte or part-way (the file may not grow past the limit), or a
// writer that fails: the error comes through, and nothing is left, not even an empty file.
TEST_F(NewFileTest, AWriteThatFailsLeavesNoFile)
{
    struct Failure {
        const char* name;
        rlim_t room;
        std::function<void(OutputFile&)> write;
        int error;
    };
    const Failure failures[] = {
        { "no room at all", 0, Writes("1,+,1\r\n"), EFBIG },
        { "room for part of it", 10, Writes(std::string(9000, '1')), EFBIG },
        { "the writer raises", RLIM_INFINITY,
            [](OutputFile& file) {
                file.Write("1,+,1\r\n");
                throw IoError(EIO);
            },
            EIO },
    };
    for (const Way& way : kWays) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(way.name) + ", " + failure.name);
            TempDir dir;
            replaceFileTestHooks = way.hooks;
            for (const bool unique : { false, true }) {
                try {
                    const FileSizeLimit limit(failure.room);
                    if (unique)
                        CreateUnique(dir.File("kekka"), ".csv", failure.write);
                    else
                        CreateNewFile(dir.File("new.csv"), failure.write);
                    ADD_FAILURE() << "no error";
                } catch (const IoError& e) {
                    EXPECT_EQ(e.Errno(), failure.error);
                }
                EXPECT_EQ(dir.Entries(), Names {}) << (unique ? "CreateUnique" : "CreateNewFile");
            }
        }
    }
}

// A real full disk: a file system of 64 KiB of our own, where the temporary file fits but a second
// copy of it does not, so that the last resort fails after it has created the name. Needs a mount
// namespace, which a container may not grant.
TEST_F(NewFileTest, AFullDiskLeavesNoFileByAnyWay)
{
    TempDir dir;
    const int status = InChild([&dir] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return 77;
        int failed = 0;
        const std::string fits(40 * 1024, '1');
        const std::string tooLarge(80 * 1024, '1');
        for (std::size_t w = 0; w < std::size(kWays); ++w) {
            replaceFileTestHooks = kWays[w].hooks;
            const bool copies = kWays[w].hooks.noFolders;
            for (const std::string* bytes : { &fits, &tooLarge }) {
                const bool fails = bytes == &tooLarge || copies;
                try {
                    CreateNewFile(dir.File("new.csv"), Writes(*bytes));
                    if (fails || ReadBytes(dir.File("new.csv")) != *bytes)
                        failed |= 1 << w;
                    fs::remove(dir.File("new.csv"));
                } catch (const IoError& e) {
                    if (!fails || e.Errno() != ENOSPC)
                        failed |= 1 << w;
                }
                if (!dir.Entries().empty())
                    failed |= 1 << (w + std::size(kWays));
            }
        }
        return failed == 0 ? 0 : 1 + std::countr_zero(static_cast<unsigned>(failed));
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no file system of our own can be mounted here";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 + the first way that went wrong, " << std::size(kWays)
                                      << " more where it left a file";
}

const char* g_killAt = nullptr;

TEST_F(NewFileTest, KilledAtAnyStepTheNameHoldsTheWholeFileOrNothing)
{
    const std::string bytes(10000, '7');
    for (const Way& way : kWays) {
        for (const char* step : { "created", "written", "synced", "linked", "checked", "done" }) {
            SCOPED_TRACE(std::string(way.name) + ", killed when " + step);
            TempDir dir;
            const int status = InChild([&] {
                g_killAt = step;
                replaceFileTestHooks = way.hooks;
                replaceFileTestHooks.step = [](const char* reached) {
                    if (std::strcmp(reached, g_killAt) == 0)
                        std::raise(SIGKILL);
                };
                CreateNewFile(dir.File("new.csv"), Writes(bytes));
                return 0;
            });
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was not reached";
            const bool named = std::strcmp(step, "linked") == 0 || std::strcmp(step, "checked") == 0
                || std::strcmp(step, "done") == 0;
            ASSERT_EQ(fs::exists(dir.File("new.csv")), named);
            if (named) {
                EXPECT_EQ(ReadBytes(dir.File("new.csv")), bytes);
                if (std::strcmp(step, "linked") == 0) {
                    EXPECT_EQ(dir.Entries().size(), way.namesOnceLinked);
                }
            }
        }
    }
}

// Another machine on the same share, played by a thread: it starts when this machine's write
// reaches the step `mainAt`, which waits until the other reaches its step `otherAt` (or ends); the
// other waits there until this machine's write is over. Or it writes straight over the name this
// machine placed, as a program that trusts an exclusive create that is not one does.
struct OtherMachine {
    const char* mainAt = nullptr;
    const char* otherAt = nullptr;
    bool intruder = false;
    std::string stem;
    std::string name; // the name the other machine's run took
    std::string error;
    bool started = false, waiting = false, finished = false, mainDone = false;
    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;
};
OtherMachine* g_other = nullptr;
thread_local bool t_isOther = false;

void PlayOtherMachine(const char* step)
{
    OtherMachine& other = *g_other;
    std::unique_lock lock(other.mutex);
    if (t_isOther) {
        if (other.otherAt != nullptr && std::strcmp(step, other.otherAt) == 0) {
            other.waiting = true;
            other.changed.notify_all();
            other.changed.wait(lock, [&other] { return other.mainDone; });
        }
        return;
    }
    if (other.started || std::strcmp(step, other.mainAt) != 0)
        return;
    other.started = true;
    if (other.intruder) {
        other.name = other.stem + ".csv";
        WriteBytes(other.name, "another program's run");
        other.finished = true;
        return;
    }
    other.thread = std::thread([&other] {
        t_isOther = true;
        std::string name, error;
        try {
            name = CreateUnique(other.stem, ".csv", Writes("the other machine's run"));
        } catch (const IoError& e) {
            error = e.what();
        }
        const std::lock_guard done(other.mutex);
        other.name = name;
        other.error = error;
        other.finished = true;
        other.changed.notify_all();
    });
    other.changed.wait(lock, [&other] { return other.waiting || other.finished; });
}

// Two machines finishing a run of one pupil at the same moment, interleaved every way on every kind
// of share: both runs are kept, whole, each under a name of its own, and nothing else is left.
// Where another program writes over the name this one placed before it read the file back, this run
// takes the next name.
TEST_F(NewFileTest, TwoMachinesAtOnceKeepBothRunsWholeUnderNamesOfTheirOwn)
{
    const Way shares[] = {
        kWays[0],
        kWays[1],
        kWays[2],
        kWays[3],
        kWays[4],
        { "smbnetfs: no hard links, no rename that replaces nothing, an exclusive create that is not one",
            { .namedTemporary = true, .noHardLinks = true, .noExclusiveRename = true, .createNotExclusive = true }, 2 },
    };
    struct Moment {
        const char* mainAt;
        const char* otherAt; // nullptr: the other machine's write runs to its end at once
        bool intruder;
    };
    const Moment moments[] = {
        { "created", nullptr, false },
        { "synced", nullptr, false },
        { "synced", "placing", false }, // both looked, neither placed yet
        { "synced", "claimed", false },
        { "synced", "linked", false }, // the other placed, not read back yet
        { "claimed", nullptr, false },
        { "placing", nullptr, false },
        { "linked", nullptr, false },
        { "checked", nullptr, false },
        { "done", nullptr, false },
        { "linked", nullptr, true },
    };
    for (const Way& share : shares) {
        for (const Moment& moment : moments) {
            const bool claims = share.hooks.noExclusiveRename && !share.hooks.noFolders;
            const bool placing = share.hooks.noExclusiveRename;
            if ((std::strcmp(moment.mainAt, "claimed") == 0 && !claims)
                || (std::strcmp(moment.mainAt, "placing") == 0 && !placing))
                continue;
            SCOPED_TRACE(std::string(share.name) + ", the other machine from " + moment.mainAt
                + (moment.otherAt != nullptr ? std::string(" to its ") + moment.otherAt : "")
                + (moment.intruder ? ", over this one's name" : ""));
            TempDir dir;
            OtherMachine other;
            other.mainAt = moment.mainAt;
            other.otherAt = moment.otherAt;
            other.intruder = moment.intruder;
            other.stem = dir.File("kekka");
            g_other = &other;
            replaceFileTestHooks = share.hooks;
            replaceFileTestHooks.step = PlayOtherMachine;
            std::string mine;
            try {
                mine = CreateUnique(dir.File("kekka"), ".csv", Writes("this machine's run"));
            } catch (const IoError& e) {
                ADD_FAILURE() << e.what();
            }
            {
                const std::lock_guard lock(other.mutex);
                other.mainDone = true;
                other.changed.notify_all();
            }
            if (other.thread.joinable())
                other.thread.join();
            replaceFileTestHooks = {};
            if (!other.started) {
                ADD_FAILURE() << "the other machine never wrote";
                continue;
            }
            EXPECT_EQ(other.error, "");
            EXPECT_NE(mine, other.name);
            EXPECT_EQ(ReadBytes(mine), "this machine's run");
            EXPECT_EQ(ReadBytes(other.name), moment.intruder ? "another program's run" : "the other machine's run");
            EXPECT_EQ(dir.Entries(), (Names { "kekka.csv", "kekka_2.csv" })) << "nothing else";
        }
    }
}

// A file server that refuses to replace a file while another machine has it open: the replace is
// tried again for 2 s on the platform's clock, then fails saying so, the old file kept; an error
// that is not of a held file fails at once.
TEST_F(NewFileTest, ReplacingAFileAnotherMachineHoldsOpenWaitsUpTo2Seconds)
{
    struct HeldCase {
        int error;
        std::int32_t heldForMs;
        bool replaced;
    };
    const HeldCase cases[] = {
        { EBUSY, 300, true },
        { EEXIST, 1900, true },
        { EACCES, 1900, true },
        { EIO, 1900, true },
        { EBUSY, 2500, false },
        { EIO, 60'000, false },
        { EXDEV, 100, false },
    };
    for (const bool named : { false, true }) {
        for (const HeldCase& c : cases) {
            SCOPED_TRACE(std::string(std::strerror(c.error)) + " for " + std::to_string(c.heldForMs) + " ms"
                + (named ? ", named temporary" : ""));
            TempDir dir;
            TestPlatform platform;
            platform.monotonicMs = 0;
            const ScopedPlatform scoped(platform);
            WriteBytes(dir.File("名簿.txt"), "old");
            replaceFileTestHooks = { .namedTemporary = named, .heldForMs = c.heldForMs, .heldError = c.error };
            try {
                ReplaceFile(dir.File("名簿.txt"), Writes("new"));
                EXPECT_TRUE(c.replaced) << "replaced while held";
                EXPECT_GE(platform.monotonicMs, c.heldForMs) << "replaced before it was let go";
            } catch (const IoError& e) {
                EXPECT_FALSE(c.replaced) << e.what();
                EXPECT_EQ(e.Errno(), c.error);
                const bool held = c.error != EXDEV;
                EXPECT_EQ(std::string(e.what()).find("ほかのパソコン") != std::string::npos, held) << e.what();
                EXPECT_EQ(platform.sleeps > 0, held) << "waited for an error that is not of a held file";
                if (held) {
                    EXPECT_GE(platform.monotonicMs, kHeldRetryMs);
                    EXPECT_LT(platform.monotonicMs, kHeldRetryMs + 500) << "waited far longer than 2 s";
                }
            }
            EXPECT_EQ(ReadBytes(dir.File("名簿.txt")), c.replaced ? "new" : "old");
            EXPECT_EQ(dir.Entries(), Names { "名簿.txt" }) << "nothing left behind";
        }
    }
}

// A share that says EIO for a while of a name another machine has just renamed or removed
// (smbnetfs keeps saying it for 3 s): a new file is placed once it stops, up to 5 s; after that
// the error comes through, and nothing is left.
TEST_F(NewFileTest, AShareThatSaysEioForAMomentGetsTheFileAllTheSame)
{
    struct BusyCase {
        std::int32_t busyForMs;
        bool written;
    };
    const BusyCase cases[] = { { 100, true }, { 3200, true }, { 6000, false } };
    for (const Way& way : kWays) {
        for (const BusyCase& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", EIO for " + std::to_string(c.busyForMs) + " ms");
            TempDir dir;
            TestPlatform platform;
            platform.monotonicMs = 0;
            const ScopedPlatform scoped(platform);
            replaceFileTestHooks = way.hooks;
            replaceFileTestHooks.busyForMs = c.busyForMs;
            try {
                EXPECT_EQ(CreateUnique(dir.File("kekka"), ".csv", Writes("run")), dir.File("kekka.csv"));
                EXPECT_TRUE(c.written);
                EXPECT_EQ(dir.Entries(), Names { "kekka.csv" });
            } catch (const IoError& e) {
                EXPECT_FALSE(c.written) << e.what();
                EXPECT_EQ(e.Errno(), EIO);
                EXPECT_EQ(dir.Entries(), Names {}) << "nothing left behind";
            }
        }
    }
}

// Every write in a folder removes this machine's temporary files there that no running write uses,
// whatever file they were for, and claims ten minutes old; never another machine's, nor a
// claim that may be in use, nor a folder that is not empty.
TEST_F(NewFileTest, AnyNewFileRemovesThisMachinesLeftoversInItsFolder)
{
    const std::string dead = std::to_string(DeadPid());
    const std::string marker = TemporaryPrefix("");
    struct LeftoverCase {
        std::string name;
        enum { File, Folder, FolderWithAFile } kind;
        std::int64_t ageSeconds;
        bool removed;
    };
    const LeftoverCase cases[] = {
        { "kekka20240309140507.csv" + marker + dead + "-1", LeftoverCase::File, 0, true },
        { "名簿.txt" + marker + dead, LeftoverCase::File, 0, true },
        { "kekka20240309140507.csv" + marker + std::to_string(::getpid()) + "-999", LeftoverCase::File, 0, true },
        { "kekka20240309140507.csv" + marker + "1-1", LeftoverCase::File, 0, false }, // runs
        { "kekka20240309140507.csv.tmpanother-machine-" + dead + "-1", LeftoverCase::File, 0, false },
        { "kekka20240309140507.csv" + marker + dead + "x", LeftoverCase::File, 0, false },
        { "kekka" + marker + dead, LeftoverCase::Folder, 0, false },
        { ".kekka20240309140507_2.csv.claim", LeftoverCase::Folder, 11 * 60, true },
        { ".kekka20240309140507_3.csv.claim", LeftoverCase::Folder, 9 * 60, false }, // may be in use
        { ".kekka20240309140507_4.csv.claim", LeftoverCase::FolderWithAFile, 60 * 60, false },
        { ".kekka20240309140507_5.csv.claim", LeftoverCase::File, 60 * 60, false },
    };
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        TempDir dir;
        replaceFileTestHooks = way.hooks;
        Names kept { "kekka20240309140508.csv" };
        for (const LeftoverCase& c : cases) {
            const std::string path = dir.File(c.name);
            if (c.kind == LeftoverCase::File) {
                WriteBytes(path, "leftover");
            } else {
                fs::create_directory(path);
                if (c.kind == LeftoverCase::FolderWithAFile)
                    WriteBytes(path + "/a", "a");
            }
            fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(c.ageSeconds));
            if (!c.removed)
                kept.push_back(c.name);
        }
        std::sort(kept.begin(), kept.end());
        CreateUnique(dir.File("kekka20240309140508"), ".csv", Writes("run"));
        EXPECT_EQ(dir.Entries(), kept);
    }
}

TEST(NumberedNameTest, TheSeriesAndItsNumbers)
{
    for (const std::int32_t n : { 1, 2, 10, 999'999 })
        EXPECT_EQ(NumberOfName(NumberedName("kekka", n, ".csv"), "kekka", ".csv"), n);
    EXPECT_EQ(NumberedName("まちがい20240309", 2, ".csv"), "まちがい20240309_2.csv");
    for (const char* other : { "kekka_1.csv", "kekka_02.csv", "kekka_.csv", "kekka_1000000.csv", "kekka_2.CSV",
             "kekka2.csv", "kekk.csv", "kekka_2x.csv", ".csv" })
        EXPECT_EQ(NumberOfName(other, "kekka", ".csv"), std::nullopt) << other;
}

} // namespace
