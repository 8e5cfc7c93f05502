/*
 * These tests follow a pupil's run from a machine's own data folder to the class folder on a
 * share. KeepRunHere writes a run under the current platform's program folder, WaitingRuns lists
 * what is kept there, and SendWaitingRuns or SendWaitingRun moves it into the pupil's folder in
 * the class folder. The share is an ordinary temporary folder, made unreachable by renaming it. A
 * ScopedPlatform decides which machine is acting, so one has to be in place before any of these
 * calls. The last test covers the class list in the same way: a copy from the last good read
 * answers while the share is away.
 */
#include "engine/quiz/WaitingRuns.h"

#include "engine/base/FileIo.h"
#include "engine/formats/ClassList.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// These times become the file names: 14:05:07 gives kekka20240309140507.csv, and kLater, 53
// seconds on, gives kekka20240309140600.csv.
constexpr LocalDateTime kEnd { 2024, 3, 9, 14, 5, 7 };
constexpr LocalDateTime kLater { 2024, 3, 9, 14, 6, 0 };

// One machine: its own data folder, and the class folder of the share it reaches.
struct Machine {
    TempDir share;
    TempDir here;
    TestPlatform platform;
    // Members are initialised in declaration order, so share has to stay above this one. The
    // closing '/' matters too: the tests append a pupil's name straight to this string.
    std::string classFolder = share.File("1-2/");

    Machine()
    {
        platform.programFolder = here.Path();
        fs::create_directory(classFolder);
        // The list is all the class folder holds at first. It sets a reachable folder apart from a
        // bare mount point, which the tests expect to be refused.
        WriteClassList(classFolder, { "たろう", "はなこ" });
    }
    // A folder that does not exist gives an empty list instead of an exception. The names are
    // sorted because directory_iterator promises no order.
    std::vector<std::string> Entries(const std::string& folder) const
    {
        std::vector<std::string> names;
        if (fs::is_directory(folder)) {
            for (const auto& entry : fs::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST(WaitingRunsTest, KeptRunsGoToTheirPupilsFoldersOnceAndLeaveNothingHere)
{
    Machine m;
    ScopedPlatform scoped(m.platform);
    // The later run is kept first, so the oldest-first order expected below cannot come from the
    // order of keeping.
    const std::string first = KeepRunHere(m.classFolder, "たろう", kLater, "later\r\n");
    KeepRunHere(m.classFolder, "たろう", kEnd, "run 1\r\n");
    KeepRunHere(m.classFolder, "たろう", kEnd, "run 2\r\n"); // the same second: the next name
    KeepRunHere(m.classFolder, "はなこ", kEnd, "hanako\r\n");
    EXPECT_EQ(first,
        m.here.File(std::string(kWaitingRunsFolder) + "/" + LocalNameOfClass(m.classFolder)
            + "/たろう/kekka20240309140600.csv"));

    // By pupil, and each pupil's oldest first.
    const std::vector<WaitingRun> waiting = WaitingRuns(m.classFolder);
    ASSERT_EQ(waiting.size(), 4u);
    std::vector<std::string> names;
    for (const WaitingRun& run : waiting) {
        EXPECT_EQ(run.classFolder, m.classFolder);
        names.push_back(run.pupil + "/" + fs::path(run.path).filename().string());
    }
    // The plain name comes before its "_2" twin in byte order as well, since '.' sorts before '_'.
    EXPECT_EQ(names,
        (std::vector<std::string> { "たろう/kekka20240309140507.csv", "たろう/kekka20240309140507_2.csv",
            "たろう/kekka20240309140600.csv", "はなこ/kekka20240309140507.csv" }));
    EXPECT_EQ(WaitingRuns(""), waiting) << "every class's runs, where only one class waits";

    const SentRuns sent = SendWaitingRuns(m.classFolder);
    EXPECT_EQ(sent.sent, 4u);
    EXPECT_EQ(sent.waiting, 0u);
    EXPECT_EQ(sent.error, "");
    EXPECT_EQ(m.Entries(m.classFolder + "たろう"),
        (std::vector<std::string> {
            "kekka20240309140507.csv", "kekka20240309140507_2.csv", "kekka20240309140600.csv" }));
    EXPECT_EQ(ReadBytes(m.classFolder + "たろう/kekka20240309140507_2.csv"), "run 2\r\n");
    EXPECT_EQ(ReadBytes(m.classFolder + "はなこ/kekka20240309140507.csv"), "hanako\r\n");
    EXPECT_FALSE(fs::exists(m.here.File(kWaitingRunsFolder))) << "the waiting folders go with their runs";

    // Sent once: nothing goes a second time.
    EXPECT_EQ(SendWaitingRuns().sent, 0u);
    EXPECT_EQ(m.Entries(m.classFolder + "たろう").size(), 3u);
}

TEST(WaitingRunsTest, AShareAwayLeavesTheRunsWaitingAndMakesNothing)
{
    Machine m;
    ScopedPlatform scoped(m.platform);
    KeepRunHere(m.classFolder, "たろう", kEnd, "run\r\n");

    struct Away {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*leave)(const std::string& classFolder);
    };
    const Away kAway[] = {
        { "gone (not mounted, no mount point)",
            [](const std::string& f) { fs::rename(f, f.substr(0, f.size() - 1) + "-away"); } },
        { "its mount point alone, an empty folder",
            [](const std::string& f) {
                // Dropping the closing '/' before adding the suffix turns "1-2/" into its sibling
                // "1-2-away"; otherwise the new name would lie inside the folder being moved.
                fs::rename(f, f.substr(0, f.size() - 1) + "-away");
                fs::create_directory(f);
            } },
    };
    for (const Away& away : kAway) {
        SCOPED_TRACE(away.what);
        away.leave(m.classFolder);
        const SentRuns sent = SendWaitingRuns(m.classFolder);
        EXPECT_EQ(sent.sent, 0u);
        // The same single run serves both cases: a failed send has to leave it in place, or the
        // second case would count 0.
        EXPECT_EQ(sent.waiting, 1u);
        EXPECT_FALSE(sent.error.empty());
        EXPECT_EQ(WaitingRuns(m.classFolder).size(), 1u);
        EXPECT_FALSE(fs::exists(m.classFolder + "たろう")) << "no pupil's folder where the share is not";
        // Clears the empty mount point of the second case before the real folder returns. In the
        // first case nothing is there, and remove_all accepts that.
        fs::remove_all(m.classFolder);
        fs::rename(m.classFolder.substr(0, m.classFolder.size() - 1) + "-away", m.classFolder);
    }
    EXPECT_EQ(SendWaitingRuns(m.classFolder).sent, 1u) << "back: it goes";
    EXPECT_EQ(ReadBytes(m.classFolder + "たろう/kekka20240309140507.csv"), "run\r\n");
}

// The machine went down after the run reached the share and before its copy here went; another
// machine's run of the same second is there too.
TEST(WaitingRunsTest, ARunThereAlreadyIsNotWrittenTwiceAndAnotherMachinesStays)
{
    Machine m;
    ScopedPlatform scoped(m.platform);
    KeepRunHere(m.classFolder, "たろう", kEnd, "mine\r\n");
    KeepRunHere(m.classFolder, "はなこ", kEnd, "hanako\r\n");
    fs::create_directory(m.classFolder + "たろう");
    fs::create_directory(m.classFolder + "はなこ");
    WriteBytes(m.classFolder + "たろう/kekka20240309140507.csv", "another machine's\r\n");
    WriteBytes(m.classFolder + "たろう/kekka20240309140507_2.csv", "mine\r\n"); // put there before
    WriteBytes(m.classFolder + "はなこ/kekka20240309140507.csv", "another machine's\r\n");

    // Both count as sent, though only one file is written. For たろう the plain name holds other
    // bytes but "_2" already equals the waiting run, so no "_3" appears. For はなこ the plain name is
    // taken and "_2" is free, so the run is written there.
    EXPECT_EQ(SendWaitingRuns(m.classFolder).sent, 2u);
    EXPECT_EQ(m.Entries(m.classFolder + "たろう"),
        (std::vector<std::string> { "kekka20240309140507.csv", "kekka20240309140507_2.csv" }));
    EXPECT_EQ(ReadBytes(m.classFolder + "たろう/kekka20240309140507.csv"), "another machine's\r\n");
    EXPECT_EQ(m.Entries(m.classFolder + "はなこ"),
        (std::vector<std::string> { "kekka20240309140507.csv", "kekka20240309140507_2.csv" }));
    EXPECT_EQ(ReadBytes(m.classFolder + "はなこ/kekka20240309140507_2.csv"), "hanako\r\n");
    EXPECT_TRUE(WaitingRuns().empty());
}

TEST(WaitingRunsTest, ARunAnotherSenderHoldsIsLeftToIt)
{
    Machine m;
    ScopedPlatform scoped(m.platform);
    const std::string kept = KeepRunHere(m.classFolder, "たろう", kEnd, "run\r\n");
    {
        // The lock is on the kept file itself and lasts to the end of this block; the sends after
        // the block rely on its release.
        const FileLock other(kept);
        ASSERT_TRUE(other.Held());
        // nullopt covers both a run held by another sender and, further down, one already gone.
        // Neither is reported as an error.
        EXPECT_EQ(SendWaitingRun({ m.classFolder, "たろう", kept }), std::nullopt);
        const SentRuns sent = SendWaitingRuns(m.classFolder);
        EXPECT_EQ(sent.sent, 0u);
        EXPECT_EQ(sent.waiting, 1u);
        EXPECT_EQ(sent.error, "") << "held is no refusal";
        EXPECT_FALSE(fs::exists(m.classFolder + "たろう/kekka20240309140507.csv"));
    }
    EXPECT_EQ(SendWaitingRun({ m.classFolder, "たろう", kept }), m.classFolder + "たろう/kekka20240309140507.csv");
    // Sent by the other a moment ago: nothing is left for this one.
    EXPECT_EQ(SendWaitingRun({ m.classFolder, "たろう", kept }), std::nullopt);
}

// Two machines keep runs of one pupil in the same second while the share is away; both go once it is
// back. Two classes of the same folder name wait apart on one machine.
TEST(WaitingRunsTest, TwoMachinesAndTwoClassesOfOneName)
{
    Machine a;
    TempDir bHere;
    // The copy differs from a only in its program folder, so both machines reach the same class
    // folder but keep their waiting runs apart.
    TestPlatform b = a.platform;
    b.programFolder = bHere.Path();
    {
        ScopedPlatform scoped(a.platform);
        KeepRunHere(a.classFolder, "たろう", kEnd, "from a\r\n");
    }
    {
        ScopedPlatform scoped(b);
        KeepRunHere(a.classFolder, "たろう", kEnd, "from b\r\n");
        // b sends first and gets the plain name; a, which kept its run earlier, then finds it
        // taken and gets "_2". The order of arrival decides the name, not the order of keeping.
        EXPECT_EQ(SendWaitingRuns().sent, 1u);
    }
    {
        ScopedPlatform scoped(a.platform);
        EXPECT_EQ(SendWaitingRuns().sent, 1u);
    }
    EXPECT_EQ(a.Entries(a.classFolder + "たろう"),
        (std::vector<std::string> { "kekka20240309140507.csv", "kekka20240309140507_2.csv" }));
    EXPECT_EQ(ReadBytes(a.classFolder + "たろう/kekka20240309140507.csv"), "from b\r\n");
    EXPECT_EQ(ReadBytes(a.classFolder + "たろう/kekka20240309140507_2.csv"), "from a\r\n");

    TempDir other;
    const std::string sameName = other.File("1-2/");
    fs::create_directory(sameName);
    WriteClassList(sameName, { "たろう" });
    ScopedPlatform scoped(a.platform);
    EXPECT_NE(LocalNameOfClass(sameName), LocalNameOfClass(a.classFolder));
    EXPECT_EQ(LocalNameOfClass(sameName), LocalNameOfClass(other.Path() + "1-2")) << "with or without its '/'";
    KeepRunHere(a.classFolder, "たろう", kLater, "class a\r\n");
    KeepRunHere(sameName, "たろう", kLater, "class b\r\n");
    EXPECT_EQ(WaitingRuns(a.classFolder).size(), 1u);
    EXPECT_EQ(WaitingRuns(sameName).size(), 1u);
    EXPECT_EQ(WaitingRuns().size(), 2u);
    EXPECT_EQ(SendWaitingRuns(sameName).sent, 1u);
    EXPECT_EQ(ReadBytes(sameName + "たろう/kekka20240309140600.csv"), "class b\r\n");
    EXPECT_EQ(WaitingRuns(a.classFolder).size(), 1u) << "the other class's run waits on";
}

TEST(KeptClassListTest, TheListReadLastStandsInWhileTheFolderCannotBeReached)
{
    Machine m;
    ScopedPlatform scoped(m.platform);
    EXPECT_FALSE(KeptClassList(m.classFolder).present) << "nothing kept yet";
    // This successful read also leaves the copy that the reads below fall back on.
    const ClassList read = ReadClassListOrKept(m.classFolder);
    EXPECT_FALSE(read.keptHere);
    EXPECT_EQ(read.names, (std::vector<std::string> { "たろう", "はなこ" }));

    const std::string away = m.share.File("away");
    fs::rename(m.classFolder, away);
    ClassList kept = ReadClassListOrKept(m.classFolder);
    EXPECT_TRUE(kept.keptHere);
    EXPECT_EQ(kept.names, read.names);
    fs::create_directory(m.classFolder); // the mount point, empty
    EXPECT_TRUE(ReadClassListOrKept(m.classFolder).keptHere);
    EXPECT_TRUE(ReadClassListOrKept(m.share.File("1-2")).keptHere) << "named without its '/'";

    // Another class has no copy here: what the read said stands.
    EXPECT_FALSE(ReadClassListOrKept(m.share.File("3-1/")).present);
    EXPECT_FALSE(ReadClassListOrKept(m.share.File("3-1/")).keptHere);

    // Back, and changed on another machine: the copy follows.
    fs::remove(m.classFolder);
    fs::rename(away, m.classFolder);
    WriteClassList(m.classFolder, { "さくら" });
    EXPECT_EQ(ReadClassListOrKept(m.classFolder).names, std::vector<std::string> { "さくら" });
    // Taking the folder away again shows that the read just above renewed the copy: "さくら" can now
    // come only from this machine.
    fs::rename(m.classFolder, away);
    kept = ReadClassListOrKept(m.classFolder);
    EXPECT_TRUE(kept.keptHere);
    EXPECT_EQ(kept.names, std::vector<std::string> { "さくら" });
}
