// Start's load of a problem file into the quiz state: what a load that stores less, nothing, or
// cannot read leaves in the slots, its progress and cancel, and the shuffle.
#include "engine/quiz/LoadProblems.h"
#include "engine/base/Platform.h"
#include "engine/quiz/QuizState.h"
#include "tests/engine/quiz/LoadFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class LoadProblemsTest : public LoadFixture { };

TEST_F(LoadProblemsTest, LineFailingOnlyTheRangeLeavesItsSlotWritten)
{
    user.problems[2].seconds = 4.5f;
    // The second line is written to slot 2 before its range test fails. count stays at 1, and that
    // alone marks the slot as unused, so code that reads slots must stop at count.
    Load("1,+,1\n9,+,9\n");
    EXPECT_EQ(user.count, 1);
    EXPECT_EQ(user.problems[2].left, 9);
    EXPECT_EQ(user.problems[2].op, "+");
    EXPECT_TRUE(user.problems[2].firstTry);
    EXPECT_EQ(user.problems[2].seconds, 4.5f) << "seconds is never touched by a load";

    // The rejected line did not advance count, so 2+2 goes into slot 2, over the 9+9 written there
    // a moment before.
    Load("1,+,1\n9,+,9\n2,+,2\n");
    EXPECT_EQ(Stored(), "1+1 2+2") << "the next valid line takes the slot over";
}

TEST_F(LoadProblemsTest, ShorterLoadKeepsLaterSlots)
{
    Load("1,+,1\n2,+,2\n3,+,3\n");
    Load("4,+,4\n");
    EXPECT_EQ(user.count, 1);
    EXPECT_EQ(user.problems[3].left, 3);
}

TEST_F(LoadProblemsTest, LoadThatStoresNothingChangesNothing)
{
    Load("1,+,1\n2,+,2\n");
    // Storing a problem sets firstTry to true, so a false that survives shows that slot 1 was not
    // written again.
    user.problems[1].firstTry = false;
    EXPECT_EQ(Load("9,+,9\nx\n"), LoadOutcome::NoProblems);
    EXPECT_EQ(Stored(), "1+1 2+2");
    EXPECT_FALSE(user.problems[1].firstTry);
    EXPECT_EQ(user.problems[3].op, "") << "a line failing only its range leaves no trace";
}

TEST_F(LoadProblemsTest, WhatCannotBeReadChangesNothingAndSaysWhy)
{
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    const std::pair<std::string, const char*> unreadable[] = {
        { dir.File("missing.csv"), "ファイルが見つかりません" },
        { dir.Path(), "ファイルではなくフォルダーです" }, // a folder opens, but is no file
        { dir.File("fifo"), "ふつうのファイルではありません" }, // would block a plain open until someone writes
        { "/dev/zero", "ふつうのファイルではありません" }, // would never end
        { "/proc/self/mem", "読み込みの途中で失敗しました（I/O error 5）" }, // a regular file whose read fails
    };
    for (const auto& [path, why] : unreadable) {
        SCOPED_TRACE(path);
        // Load writes to user.problemFile, so the path must return to the good file first; with
        // the last case's path left in, the bytes would go to the fifo or a device.
        user.problemFile = dir.File("problems.csv");
        Load("1,+,1\n2,+,2\n");
        user.problemFile = path;
        // The load runs on a thread of its own, so that one that never returns is reported after
        // 20 seconds instead of stalling here without a word.
        auto load = std::async(std::launch::async, [] { return LoadProblems(); });
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ::close(::open(dir.File("fifo").c_str(), O_WRONLY | O_NONBLOCK)); // let it go
            // FAIL returns from the test, and the destructor of a future made by std::async waits
            // for its thread. A load stuck opening the fifo would hang there, had the line above
            // not given it a writer for a moment.
            FAIL() << "the load blocks";
        }
        const LoadResult result = load.get();
        EXPECT_EQ(result.outcome, LoadOutcome::Unreadable);
        EXPECT_EQ(result.why, why);
        EXPECT_EQ(Stored(), "1+1 2+2");
    }
}

TEST_F(LoadProblemsTest, ProgressEveryFewMegabytesAndCancel)
{
    Load("1,+,1\n2,+,2\n");
    // Nine megabytes of lines that fail the range test, then one problem.
    std::string big;
    // A line is 7 bytes, so the loop ends at 9,437,190 bytes, 6 over nine MiB, and the last
    // problem makes 9,437,197.
    while (big.size() < (9u << 20))
        big += "9,+,9\r\n";
    big += "3,+,4\r\n";
    WriteBytes(dir.File("big.csv"), big);
    user.problemFile = dir.File("big.csv");

    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    const auto record = [&calls](bool answer) {
        return [&calls, answer](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
            return answer;
        };
    };
    EXPECT_EQ(LoadProblems(record(false)).outcome, LoadOutcome::Cancelled);
    EXPECT_EQ(Stored(), "1+1 2+2");
    EXPECT_EQ(user.problems[3].op, "") << "nothing of the lines read before the cancel";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_GT(calls[0].first, 0u);
    EXPECT_LT(calls[0].first, big.size());
    EXPECT_EQ(calls[0].second, big.size());

    calls.clear();
    EXPECT_EQ(LoadProblems(record(true)).outcome, LoadOutcome::Loaded);
    EXPECT_EQ(Stored(), "3+4");
    ASSERT_GE(calls.size(), 1u);
    EXPECT_LE(calls.size(), 4u) << "every few MiB, not every line";
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_GT(calls[i].first, calls[i - 1].first);
    EXPECT_LE(calls.back().first, big.size());
}

class ShuffleTest : public LoadFixture { };

TEST_F(ShuffleTest, PermutesProblemsButNotMarksOrTimes)
{
    Load("1,+,1\n2,+,2\n3,+,3\n4,+,4\n5,+,5\n");
    for (int n = 1; n <= 5; ++n) {
        user.problems[n].seconds = static_cast<float>(n);
        user.problems[n].firstTry = n % 2 == 0;
    }
    System().Seed(7);
    ShuffleProblems();
    std::multiset<int> lefts;
    for (int n = 1; n <= 5; ++n) {
        const Problem& p = user.problems[n];
        lefts.insert(p.left);
        EXPECT_EQ(p.right, p.left) << "a problem moves whole";
        EXPECT_EQ(p.seconds, static_cast<float>(n));
        EXPECT_EQ(p.firstTry, n % 2 == 0);
    }
    EXPECT_EQ(lefts, (std::multiset<int> { 1, 2, 3, 4, 5 }));
}

TEST_F(ShuffleTest, EveryOrderIsEquallyLikely)
{
    // Three problems have six orders; 6000 seeded shuffles put about 1000 in each. The last
    // problem must move too.
    Load("1,+,0\n2,+,0\n3,+,0\n");
    std::map<std::string, int> orders;
    // Each shuffle starts from the order the last one left, as the file is not loaded again; an
    // even shuffle gives even counts from whatever order it starts.
    for (std::uint32_t seed = 0; seed < 6000; ++seed) {
        System().Seed(seed);
        ShuffleProblems();
        orders[Stored()]++;
    }
    // An order that never came up has no entry for the loop below to test, so the number of orders
    // is checked first.
    ASSERT_EQ(orders.size(), 6u);
    // Each order has a chance of 1 in 6, which gives a standard deviation of about 29, so 150
    // allows about five of them.
    for (const auto& [order, times] : orders)
        EXPECT_NEAR(times, 1000, 150) << order;
}

TEST_F(ShuffleTest, OneOrNoProblemStaysPut)
{
    Load("4,-,1\n");
    System().Seed(3);
    ShuffleProblems();
    EXPECT_EQ(Stored(), "4-1");
    // Slot 1 still holds 4-1 behind a count of 0, so a shuffle that moved it would be seen.
    user.count = 0;
    ShuffleProblems();
    EXPECT_EQ(user.problems[1].left, 4);
}

} // namespace
