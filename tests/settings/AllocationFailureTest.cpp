// Loading the settings when memory runs out at any one allocation: nothing escapes, and the quiz
// state holds either everything the file says or every default, never a mixture.
#include "tests/settings/SettingsFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts down the allocations to the one that fails; below zero, none fails.
std::atomic<long> g_failIn { -1 };

} // namespace

void* operator new(std::size_t size)
{
    long left = g_failIn.load();
    while (left >= 0 && !g_failIn.compare_exchange_weak(left, left - 1)) { }
    if (left == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The pair of the operator new above; GCC cannot see that they belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST_F(SettingsTest, LoadThatRunsOutOfMemoryGivesTheDefaults)
{
    const std::string path = "/a/path/longer/than/any/string/kept/without/memory.csv";
    WriteBytes(Ini(), "[File]\r\nini=" + path + "\r\n[Setting]\r\nkanji=1\r\noutput=0\r\nshuffle=1\r\ncolor=1\r\n");
    const std::string fromFile = path + "|1011";
    long failed = 0;
    for (long n = 0;; ++n) {
        // Neither what the file says nor the defaults: a load that leaves any of it shows.
        user.problemFile = "/before.csv";
        user.kanji = true;
        user.output = true;
        user.shuffle = false;
        user.color = true;
        bool escaped = false;
        g_failIn = n;
        try {
            LoadSettings();
        } catch (...) {
            escaped = true;
        }
        const bool injected = g_failIn.exchange(-1) < 0;
        ASSERT_FALSE(escaped) << "allocation " << n;
        if (!injected) {
            EXPECT_EQ(State(), fromFile);
            break;
        }
        ++failed;
        const std::string state = State();
        EXPECT_TRUE(state == fromFile || state == Defaults()) << "allocation " << n << ": " << state;
    }
    EXPECT_GT(failed, 3) << "loading allocates; the test must reach those allocations";
}

} // namespace
