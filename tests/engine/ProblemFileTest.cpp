/*
 * Checks which lines of a problem file become stored problems, and how a shuffle reorders them.
 * Each load test writes raw bytes to a temporary file, runs LoadProblems on it and compares the
 * global user state with the expected text that Stored builds. Because that state is shared, the
 * fixture resets it before each test, while two loads within one test build on each other. The
 * window classifiers are run through the loader and also compared directly, mask by mask. The
 * shuffle tests reuse the load fixture and seed the generator first wherever the order could vary.
 */
#include "ProblemFile.h"
#include "QuizState.h"
#include "TempDir.h"
#include "WindowMasks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// The stored problems, as "3+4 10-3".
std::string Stored()
{
    // Slots count from 1, and only those up to user.count are current; later ones may hold
    // problems of an earlier load.
    std::string text;
    for (int n = 1; n <= user.count; ++n) {
        const Problem& p = user.problems[n];
        text += (n > 1 ? " " : "") + std::to_string(p.left) + p.op + std::to_string(p.right);
    }
    return text;
}

class ProblemFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetQuizState();
        user.problemFile = dir.File("problems.csv");
    }
    // Does not reset the state first, so slots from an earlier Load stay visible. A failed ASSERT
    // here leaves only this helper; the calling test runs on.
    void Load(const std::string& bytes)
    {
        WriteBytes(user.problemFile, bytes);
        ASSERT_TRUE(LoadProblems());
    }
    TempDir dir;
};

struct FileCase {
    const char* name;
    // A std::string, so that the NUL case can carry its zero byte; its explicit length of 12 ends
    // just before the last line feed.
    std::string bytes;
    const char* stored;
};

// The range rule is on the result, not the operands: 105-100 is stored, 9+5 is not. Carriage
// returns are dropped wherever they stand, so 1\r2 reads as 12, and three lines parted only by
// them join into one with too many commas.
const FileCase kFiles[] = {
    { "plain", "3,+,4\n", "3+4" },
    { "subtraction", "10,-,3", "10-3" },
    { "answer zero", "0,+,0\r\n5,-,5\r\n", "0+0 5-5" },
    { "leading zeros", "007,+,3\n", "7+3" },
    { "large operands", "105,-,100\n2147483647,-,2147483640\n", "105-100 2147483647-2147483640" },
    { "sum above 10", "9,+,5\n", "" },
    { "difference below 0", "3,-,4\n", "" },
    { "space in operator", "3, +,4\n", "" },
    { "three commas", "3,+,4,\n", "" },
    { "four commas", "3,+,4;5,+,1\n", "" },
    { "leading comma", ",+,4\n", "" },
    { "empty field 3", "3,+,\n", "" },
    { "empty field 1", "1,+,2\n,3,+\n", "1+2" },
    { "not an operator", "3,x,4\n", "" },
    { "two operators", "3,++,4\n3,+-,4\n", "" },
    { "sign on a number", "+3,+,4\n3,+,-4\n", "" },
    { "space after number", "3 ,+,4\n3,+,4 \n", "" },
    { "full-width plus", "3,\x81\x7B,4\n", "" },
    { "full-width digit", "\x82\x52,+,4\n", "" },
    { "decimal point", "3.0,+,4\n", "" },
    { "header line skipped", "left,op,right\r\n2,+,2\r\n", "2+2" },
    { "empty file", "", "" },
    { "blank lines", "\n\r\n\n", "" },
    { "CR LF and LF mixed", "1,+,1\r\n2,+,2\n3,+,3", "1+1 2+2 3+3" },
    { "CR alone does not end a line", "1,+,1\r2,+,2\r3,+,3\r", "" },
    { "single line with lone CRs", "1,+,\r1\r", "1+1" },
    { "CR inside a number is removed", "1\r2,-,\r5\n", "12-5" },
    { "UTF-8 BOM spoils the first line", "\xEF\xBB\xBF" "1,+,1\n2,+,2\n", "2+2" },
    { "Ctrl-Z at line start ends the file", "1,+,1\n\x1A" "2,+,2\n", "1+1" },
    { "Ctrl-Z at file start", "\x1A" "1,+,1\n", "" },
    { "Ctrl-Z inside a line spoils it", "1,+,1\x1A\n2,+,2\n", "2+2" },
    { "NUL spoils a line", std::string("1,+\0,1\n2,+,2\n", 12), "2+2" },
    { "number above 2147483647 skips only its line", "2147483648,-,2147483640\n1,+,1\n", "1+1" },
    { "huge number in field 3", "5,-,99999999999999999999\n4,+,4\n", "4+4" },
    { "kanji line skipped", "\x82\xA0,+,1\n1,+,2\n", "1+2" },
};

// Each case alone, and all of them one after the other in one file (so that lines meet every
// place of the reader's 64-byte windows), with each window classifier the processor can run.
TEST_F(ProblemFileTest, StoresExactlyTheValidLines)
{
    std::vector<ClassifyFunction> classifiers { ClassifyWindowSse2 };
    // Running AVX2 instructions on a processor without them would end the test program, so that
    // classifier is added only after this check.
    if (__builtin_cpu_supports("avx2"))
        classifiers.push_back(ClassifyWindowAvx2);
    for (const ClassifyFunction classify : classifiers) {
        UseWindowClassifier(classify);
        std::string all;
        std::string allStored;
        for (const FileCase& c : kFiles) {
            SCOPED_TRACE(c.name);
            ResetQuizState();
            user.problemFile = dir.File("problems.csv");
            Load(c.bytes);
            EXPECT_EQ(Stored(), c.stored);
            for (int n = 1; n <= user.count; ++n)
                EXPECT_TRUE(user.problems[n].firstTry);
            // A Ctrl-Z at a line start would end the joined file there and hide the cases after
            // it, so cases holding one are only run alone.
            if (std::string(c.bytes).find('\x1A') == std::string::npos) {
                // Without the added line feed, a case's last line would run into the next case:
                // 10,-,3 and 0,+,0 would become 10,-,30,+,0.
                all += c.bytes + (c.bytes.empty() || c.bytes.back() == '\n' ? "" : "\n");
                // The space goes only between two non-empty texts, as Stored writes it; a case
                // that stores nothing adds nothing.
                allStored += std::string(allStored.empty() || *c.stored == '\0' ? "" : " ") + c.stored;
            }
        }
        Load(all);
        EXPECT_EQ(Stored(), allStored);
    }
    // The choice outlasts a load, so it is cleared here to keep later tests from running with the
    // last classifier picked.
    UseWindowClassifier(nullptr);
}

TEST(WindowMasksTest, ClassifiersAgree)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 here";
    // The extra 64 bytes keep the window from the last start, 4095, inside the string.
    std::string bytes(4096 + 64, '\0');
    unsigned state = 12345;
    const char alphabet[] = "0123456789,+-\r\n\x1A x";
    for (char& c : bytes) {
        state = state * 1103515245 + 12345;
        // The higher bits are used because the low bits of such a generator repeat after few
        // steps. The - 1 leaves out the literal's closing NUL. The fixed seed gives the same bytes
        // on every run.
        c = alphabet[(state >> 16) % (sizeof alphabet - 1)];
    }
    for (std::size_t at = 0; at < 4096; ++at) {
        const char* p = bytes.data() + at;
        // A full window, then a short one as at the end of a file: 1 byte at start 0, 63 at start
        // 62, and 1 again at 63.
        for (const std::size_t length : { std::size_t { 64 }, std::size_t { 1 + at % 63 } }) {
            const WindowMasks a = ClassifyWindowSse2(p, p + length);
            const WindowMasks b = ClassifyWindowAvx2(p, p + length);
            ASSERT_TRUE(a.lf == b.lf && a.cr == b.cr && a.bad == b.bad && a.stop == b.stop && a.triple == b.triple) << at;
        }
    }
}

TEST_F(ProblemFileTest, LongLinesOfLeadingZerosAreRead)
{
    // Far longer than the read buffer, so the number spans many reads.
    Load(std::string(3'000'000, '0') + "3,+," + std::string(1'000'000, '0') + "4\r\n" + std::string(700'000, '1')
        + ",+,1\n6,-,1");
    // Leading zeros do not count towards a number's size, but 700,000 ones pass 2147483647 and
    // lose only their own line.
    EXPECT_EQ(Stored(), "3+4 6-1");
}

TEST_F(ProblemFileTest, LineFailingOnlyTheRangeLeavesItsSlotWritten)
{
    // Set before the load: 9+9 is written to slot 2 and then refused, so count stays 1 while the
    // slot's other fields change.
    user.problems[2].seconds = 4.5f;
    Load("1,+,1\n9,+,9\n");
    EXPECT_EQ(user.count, 1);
    EXPECT_EQ(user.problems[2].left, 9);
    EXPECT_EQ(user.problems[2].op, "+");
    EXPECT_TRUE(user.problems[2].firstTry);
    EXPECT_EQ(user.problems[2].seconds, 4.5f) << "seconds is never touched by a load";
}

TEST_F(ProblemFileTest, ShorterLoadKeepsLaterSlots)
{
    Load("1,+,1\n2,+,2\n3,+,3\n");
    Load("4,+,4\n");
    EXPECT_EQ(user.count, 1);
    EXPECT_EQ(user.problems[3].left, 3);
}

TEST_F(ProblemFileTest, StopsAfterTheFiveHundredthProblem)
{
    std::string bytes;
    for (int i = 0; i < 600; ++i)
        bytes += std::to_string(i % 11) + ",+,0\r\n";
    Load(bytes);
    EXPECT_EQ(user.count, 500);
    // The 500th line has i = 499, and 499 % 11 is 4. Operands run from 0 to 10, so every sum is in
    // range.
    EXPECT_EQ(user.problems[500].left, 499 % 11);
}

TEST_F(ProblemFileTest, UnopenableFileKeepsThePreviousLoad)
{
    Load("1,+,1\n2,+,2\n");
    user.problemFile = dir.File("missing.csv");
    EXPECT_FALSE(LoadProblems());
    EXPECT_EQ(Stored(), "1+1 2+2");
}

TEST_F(ProblemFileTest, ReadErrorIsReported)
{
    user.problemFile = dir.Path();  // a folder opens, but reading it fails
    EXPECT_FALSE(LoadProblems());
}

TEST(ProblemFieldTest, DigitsAndOperators)
{
    // Only the characters are judged, not the size: 2147483648 passes here, though a load skips
    // its line.
    const std::map<std::string, bool> digits { { "0", true }, { "007", true }, { "2147483648", true }, { "", false },
        { "1a", false }, { " 1", false }, { "-1", false }, { "\xEF\xBC\x91", false } };
    for (const auto& [text, expected] : digits)
        EXPECT_EQ(IsDigits(text), expected) << text;
    const std::map<std::string, bool> operators { { "+", true }, { "-", true }, { "", false }, { "++", false },
        { " +", false }, { "x", false }, { "\xEF\xBC\x8B", false } };
    for (const auto& [text, expected] : operators)
        EXPECT_EQ(IsOperator(text), expected) << text;
}

class ShuffleTest : public ProblemFileTest { };

TEST_F(ShuffleTest, PermutesProblemsButNotMarksOrTimes)
{
    Load("1,+,1\n2,+,2\n3,+,3\n4,+,4\n5,+,5\n");
    for (int n = 1; n <= 5; ++n) {
        user.problems[n].seconds = static_cast<float>(n);
        // Marks and times are tied to the slot number, so any that travelled with a problem would
        // show up below.
        user.problems[n].firstTry = n % 2 == 0;
    }
    SeedRandom(7);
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
    // The problems are not reloaded between rounds, so each shuffle starts from the order the last
    // one left.
    for (std::uint32_t seed = 0; seed < 6000; ++seed) {
        SeedRandom(seed);
        ShuffleProblems();
        orders[Stored()]++;
    }
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, times] : orders)
        EXPECT_NEAR(times, 1000, 150) << order;
}

TEST_F(ShuffleTest, OneOrNoProblemStaysPut)
{
    Load("4,-,1\n");
    SeedRandom(3);
    ShuffleProblems();
    EXPECT_EQ(Stored(), "4-1");
    // Slot 1 still holds 4-1, which lets the last check see whether an empty shuffle touched it.
    user.count = 0;
    ShuffleProblems();
    EXPECT_EQ(user.problems[1].left, 4);
}

} // namespace
