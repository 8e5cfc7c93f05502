// A drill: made from a plan and shuffled, written as a problem file that Start reads back, never
// over another file unless told, and whole or not at all.
#include "engine/formats/DrillFile.h"
#include "engine/base/FileIo.h"
#include "engine/base/Platform.h"
#include "engine/formats/ProblemFile.h"
#include "engine/quiz/LoadProblems.h"
#include "engine/quiz/QuizState.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <set>

namespace {

TEST(DrillFileTest, MissesFileByteForByte)
{
    TempDir dir;
    const std::vector<Fact> facts { { '+', 2, 2 }, { '-', 10, 3 }, { '+', 0, 7 } };
    const std::string path = dir.File("まちがい20240309.csv");
    WriteProblemFile(path, facts, false);
    EXPECT_EQ(ReadBytes(path), "2,+,2\r\n10,-,3\r\n0,+,7\r\n");

    // Never over a file without being told to.
    try {
        WriteProblemFile(path, { { '+', 1, 1 } }, false);
        FAIL() << "an existing file was replaced";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Errno(), EEXIST);
    }
    EXPECT_EQ(ReadBytes(path), "2,+,2\r\n10,-,3\r\n0,+,7\r\n");
    WriteProblemFile(path, { { '+', 1, 1 } }, true);
    EXPECT_EQ(ReadBytes(path), "1,+,1\r\n");

    // The date in the proposed name, and the first name not taken.
    const LocalDateTime when { 2024, 3, 9, 14, 5, 7 };
    EXPECT_EQ(DatedFileName(dir.Path(), "まちがい", when), dir.File("まちがい20240309_2.csv"));
    EXPECT_EQ(DatedFileName(dir.Path(), "もんだい", when), dir.File("もんだい20240309.csv"));
}

// A disk that fills up while a problem file is written. A new file (the misses to practise, a new
// drill) is then not there at all, not even empty; a file the teacher asked to replace keeps its
// old bytes.
TEST(DrillFileTest, FailedWriteLeavesNoNewFileAndKeepsTheReplacedOne)
{
    TempDir dir;
    std::vector<Fact> facts;
    for (int i = 0; i < 100; ++i)
        facts.push_back({ '+', i % 5, 1 }); // 700 bytes
    const std::string kept = "1,+,1\r\n2,+,2\r\n3,+,3\r\n4,+,4\r\n5,+,5\r\n6,+,6\r\n7,+,7\r\n8,+,8\r\n";
    WriteBytes(dir.File("old.csv"), kept);
    for (const rlim_t room : { rlim_t { 0 }, rlim_t { 20 }, rlim_t { 600 } }) {
        SCOPED_TRACE(room);
        for (const auto& [name, replace] : { std::pair { "new.csv", false }, std::pair { "old.csv", true } }) {
            SCOPED_TRACE(name);
            try {
                const FileSizeLimit limit(room);
                WriteProblemFile(dir.File(name), facts, replace);
                ADD_FAILURE() << "no error";
            } catch (const IoError& e) {
                EXPECT_EQ(e.Errno(), EFBIG);
            }
        }
        EXPECT_EQ(dir.Entries(), std::vector<std::string> { "old.csv" });
        EXPECT_EQ(ReadBytes(dir.File("old.csv")), kept);
    }
}

// A replace killed while it writes leaves the teacher's file as it was.
TEST(DrillFileTest, ReplaceKilledWhileItWritesKeepsTheOldFile)
{
    TempDir dir;
    const std::string path = dir.File("drill.csv");
    WriteBytes(path, "1,+,1\r\n2,+,2\r\n");
    const int status = InChild([&path] {
        replaceFileTestHooks.step = [](const char* step) {
            if (std::strcmp(step, "written") == 0)
                std::raise(SIGKILL);
        };
        WriteProblemFile(path, { { '+', 3, 3 } }, true);
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write was not reached";
    EXPECT_EQ(ReadBytes(path), "1,+,1\r\n2,+,2\r\n");
    WriteProblemFile(path, { { '+', 3, 3 } }, true);
    EXPECT_EQ(ReadBytes(path), "3,+,3\r\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string> { "drill.csv" });
}

// The problems a file gives Start, as "3+4 10-3".
std::string StartReads(const std::string& bytes)
{
    TempDir dir;
    ResetQuizState();
    user.problemFile = dir.File("drill.csv");
    WriteBytes(user.problemFile, bytes);
    std::string text;
    if (LoadProblems().outcome != LoadOutcome::Loaded)
        return text;
    for (int n = 1; n <= user.count; ++n)
        text += (n > 1 ? " " : "") + ProblemText(user.problems[n]);
    return text;
}

std::string Describe(const std::vector<Fact>& facts)
{
    std::string text;
    for (const Fact& f : facts)
        text += (text.empty() ? "" : " ") + std::to_string(f.left) + f.op + std::to_string(f.right);
    return text;
}

struct DrillCase {
    const char* name;
    DrillPlan plan;
    std::size_t count;
    const char* first; // the first few facts, in order
};

const DrillCase kDrills[] = {
    { "additions to 10", { true, false, 0, 10, 10, false }, 66, "0+0 0+1 0+2" },
    { "subtractions to 10", { false, true, 0, 10, 10, false }, 66, "0-0 1-0 1-1" },
    { "both", { true, true, 0, 10, 10, false }, 132, "0+0 0+1 0+2" },
    { "answers up to 5", { true, false, 0, 10, 5, false }, 21, "0+0 0+1 0+2" },
    { "without zero", { true, true, 0, 10, 10, true }, 45 + 45, "1+1 1+2 1+3" },
    { "numbers 3 to 6", { true, false, 3, 6, 10, false }, 13, "3+3 3+4 3+5" },
    { "subtraction up to 20", { false, true, 0, 20, 10, false }, 176, "0-0 1-0 1-1" },
    { "nothing fits", { true, false, 6, 10, 10, true }, 0, "" },
    { "no operator", { false, false, 0, 10, 10, false }, 0, "" },
};

TEST(DrillFileTest, EveryLineIsAProblemOfTheRequestedRanges)
{
    for (const DrillCase& c : kDrills) {
        SCOPED_TRACE(c.name);
        const std::vector<Fact> facts = MakeDrill(c.plan);
        EXPECT_EQ(facts.size(), c.count);
        EXPECT_EQ(Describe(facts).substr(0, std::string(c.first).size()), c.first);
        const std::int32_t smallest = c.plan.withoutZero ? 1 : 0;
        for (const Fact& f : facts) {
            const int result = f.op == '+' ? f.left + f.right : f.left - f.right;
            EXPECT_TRUE((f.op == '+' && c.plan.addition) || (f.op == '-' && c.plan.subtraction));
            EXPECT_GE(f.left, std::max(c.plan.low, smallest));
            EXPECT_GE(f.right, std::max(c.plan.low, smallest));
            EXPECT_LE(f.left, c.plan.high);
            EXPECT_LE(f.right, c.plan.high);
            EXPECT_GE(result, smallest);
            EXPECT_LE(result, c.plan.largestAnswer);
        }
        EXPECT_EQ(std::set<Fact>(facts.begin(), facts.end()).size(), facts.size()) << "each once";
        // Start reads every line of the file as a problem, in the file's order.
        EXPECT_EQ(StartReads(ProblemFileBytes(facts)), Describe(facts));
    }
}

TEST(DrillFileTest, ShuffleKeepsEveryFact)
{
    const std::vector<Fact> ordered = MakeDrill({ true, true, 0, 10, 10, false });
    std::vector<Fact> a = ordered;
    std::vector<Fact> b = ordered;
    System().Seed(1);
    ShuffleFacts(a);
    System().Seed(2);
    ShuffleFacts(b);
    EXPECT_NE(a, ordered);
    EXPECT_NE(a, b);
    std::sort(a.begin(), a.end());
    std::vector<Fact> sorted = ordered;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(a, sorted);
}

} // namespace
