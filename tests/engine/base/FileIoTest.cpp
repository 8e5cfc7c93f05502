// New files that appear whole or not at all, under a name that nothing holds, by every way a file
// system allows.
#include "engine/base/FileIo.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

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
        for (const char* step : { "created", "written", "synced", "linked", "done" }) {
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
            const bool named = std::strcmp(step, "linked") == 0 || std::strcmp(step, "done") == 0;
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
