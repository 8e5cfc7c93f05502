/*
 * Drives runs through StartCommand or StartPractice, CheckAnswer and FinishRun, and checks the
 * calls the view gets as well as the global user they work on. Time comes from a test platform
 * whose monotonic clock moves only when a test moves it, so answer times are exact. A start takes
 * in the problems, sets current to 1 and notes startMs; a right answer stores the time and moves
 * current on, and the last one ends the run as Stop does. Refused and cancelled starts must leave
 * the earlier quiz as it was.
 */
#include "engine/quiz/RunController.h"
#include "engine/formats/Fact.h"
#include "engine/formats/ProblemFile.h"
#include "engine/quiz/QuizState.h"
#include "tests/support/RecordingViews.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class RunControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetQuizState();
        user.problemFile = dir.File("problems.csv");
        platform.monotonicMs = 10'000;
    }
    // Writes to whatever path user.problemFile holds. The calls of the start are dropped, but the
    // view's fields, such as title, keep what it showed.
    void StartWith(const std::string& bytes)
    {
        WriteBytes(user.problemFile, bytes);
        StartCommand(view);
        view.calls.clear();
    }
    void AnswerAfter(std::int32_t ms, const std::string& key)
    {
        // The time passes before the key, so ms counts from the last press and not from when the
        // problem appeared: a wrong press after 400 and a right one after 600 give 1000.
        platform.monotonicMs += ms;
        CheckAnswer(view, key);
    }

    TempDir dir;
    TestPlatform platform;
    ScopedPlatform scoped { platform };
    RecordingQuizView view;
};

TEST_F(RunControllerTest, StartShowsProblemOneThenSwitchesControlsThenStartsTheClock)
{
    WriteBytes(user.problemFile, "3,+,4\r\n5,-,2\r\n");
    StartCommand(view);
    EXPECT_EQ(
        view.calls, (Calls { "title すうゆうちょう－　1もんめ", "problem 3+4=", "start off", "stop on", "keys on" }));
    EXPECT_EQ(user.current, 1);
    EXPECT_EQ(user.answer, 7);
    EXPECT_EQ(user.startMs, 10'000);
}

TEST_F(RunControllerTest, WholeRunWithAWrongPress)
{
    StartWith("3,+,4\r\n5,-,2\r\n");
    AnswerAfter(1250, "7");
    // The text rounds 1250 ms to 1.3, while seconds keeps 1.25. The next problem's clock starts at
    // the moment of this answer, 10,000 + 1250 = 11,250.
    EXPECT_EQ(view.calls,
        (Calls { "judgement あたり", "time (1.3びょう)", "title すうゆうちょう－　2もんめ", "problem 5-2=" }));
    EXPECT_EQ(user.problems[1].seconds, 1.25f);
    EXPECT_TRUE(user.problems[1].firstTry);
    EXPECT_EQ(user.startMs, 11'250);

    view.calls.clear();
    AnswerAfter(400, "4");
    EXPECT_EQ(view.calls, (Calls { "judgement はずれ" }));
    EXPECT_FALSE(user.problems[2].firstTry);
    EXPECT_EQ(user.current, 2);
    EXPECT_EQ(user.startMs, 11'250) << "a wrong press does not restart the clock";

    view.calls.clear();
    AnswerAfter(600, "3");
    // The 1.0 runs from 11,250 to 12,250, the 400 ms before the wrong press included. After the
    // last problem no new title or problem is sent.
    EXPECT_EQ(view.calls, (Calls { "judgement あたり", "time (1.0びょう)", "results", "stop off", "start on" }));
    EXPECT_EQ(user.current, 3);
    EXPECT_EQ(user.problems[2].seconds, 1.0f);
    EXPECT_TRUE(view.numbersEnabled) << "the keys stay on after a run";
    EXPECT_EQ(view.title, "すうゆうちょう－　2もんめ");

    view.calls.clear();
    AnswerAfter(100, "3");
    EXPECT_TRUE(view.calls.empty()) << "a key outside a run is ignored";
}

TEST_F(RunControllerTest, KanjiTextsAndNotationSwitchBetweenProblems)
{
    StartWith("1,+,1\n2,+,2\n");
    user.kanji = true;
    AnswerAfter(2000, "2");
    EXPECT_EQ(view.calls, (Calls { "judgement 当たり", "time (2.0秒)", "title 数遊帳－　2問目", "problem 2+2=" }));
    view.calls.clear();
    AnswerAfter(10, "5");
    EXPECT_EQ(view.judgement, "はずれ");
}

TEST_F(RunControllerTest, StopBeforeAnyAnswer)
{
    StartWith("1,+,1\n");
    // Nothing was answered, so no judgement or time is sent, but the results are still shown;
    // current stays at 1, which means no problem done.
    FinishRun(view);
    EXPECT_EQ(view.calls, (Calls { "results", "stop off", "start on" }));
    EXPECT_EQ(user.current, 1);
}

TEST_F(RunControllerTest, AnswerZeroIsJudgedLikeAnyOther)
{
    StartWith("5,-,5\n");
    AnswerAfter(10, "1");
    EXPECT_EQ(view.judgement, "はずれ");
    AnswerAfter(10, "0");
    EXPECT_EQ(view.judgement, "あたり");
    EXPECT_EQ(user.current, 2);
    EXPECT_EQ(view.resultsShown, 1);
}

TEST_F(RunControllerTest, ProgressCountsDownThenGivesTheFirstTries)
{
    // The recording view leaves the progress out of its calls; this one keeps every progress text.
    struct ProgressView : RecordingQuizView {
        std::vector<std::string> progress;
        void SetProgressText(const std::string& text) override { progress.push_back(text); }
    } progressView;
    WriteBytes(user.problemFile, "1,+,1\n2,+,2\n3,+,3\n");
    StartCommand(progressView);
    CheckAnswer(progressView, "2");
    CheckAnswer(progressView, "5"); // wrong
    CheckAnswer(progressView, "4");
    user.kanji = true;
    CheckAnswer(progressView, "6");
    // A right answer sends one progress text and a wrong one sends none, so the start and four
    // presses give four texts. Problem 2 was missed once, hence 2 of 3.
    EXPECT_EQ(progressView.progress, (Calls { "のこり 3", "のこり 2", "のこり 1", "○ 2/3" }));

    progressView.progress.clear();
    StartCommand(progressView);
    CheckAnswer(progressView, "2");
    FinishRun(progressView); // Stop on problem 2
    // The total is the problems answered, not those loaded: Stop on problem 2 of 3 gives 1/1.
    EXPECT_EQ(progressView.progress, (Calls { "残り 3", "残り 2", "○ 1/1" }));
}

TEST_F(RunControllerTest, RefusedStartsChangeNothing)
{
    struct Refusal {
        const char* name;
        std::string path;
        std::string bytes;
        std::string warning;
        std::string why; // what the view is told before the warning, when the file is there but unreadable
    };
    const std::vector<Refusal> refusals {
        { "missing file", dir.File("missing.csv"), "", "問題ファイルが見つかりません！|警告", "" },
        { "a folder", dir.Path(), "", "問題ファイルが見つかりません！|警告", "" },
        { "empty path", "", "", "問題ファイルが見つかりません！|警告", "" },
        { "no valid problem", dir.File("bad.csv"), "9,+,9\nx\n", "問題ファイルに正しい問題がありません！|警告", "" },
        // A regular file that opens but cannot be read.
        { "unreadable", "/proc/self/mem", "", "問題ファイルを読み込めません！|警告",
            "読み込みの途中で失敗しました（I/O error 5）" },
        // Something is there, but no file to read; the reader refuses it without waiting for a writer.
        { "a FIFO", dir.File("fifo"), "", "問題ファイルを読み込めません！|警告", "ふつうのファイルではありません" },
        { "a device", "/dev/null", "", "問題ファイルを読み込めません！|警告", "ふつうのファイルではありません" },
    };
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        user.problemFile = dir.File("problems.csv");
        StartWith("1,+,1\n2,+,2\n");
        // One answer and a Stop leave current at 2, so a refused start that set it back to 1 would
        // be noticed.
        AnswerAfter(10, "2");
        FinishRun(view);
        view.calls.clear();
        const userj before = user;

        // Cases without bytes must not be written: an empty write would create missing.csv, and
        // that case would then test something else.
        if (!r.bytes.empty())
            WriteBytes(r.path, r.bytes);
        user.problemFile = r.path;
        StartCommand(view);

        Calls expected { "warning " + r.warning.substr(0, r.warning.find('|')) };
        if (!r.why.empty())
            expected.insert(expected.begin(), "refused " + r.path + ": " + r.why);
        EXPECT_EQ(view.calls, expected);
        EXPECT_EQ(view.warnings.back(), r.warning);
        EXPECT_EQ(user.count, before.count);
        EXPECT_EQ(user.current, before.current);
        EXPECT_EQ(user.problems[1].left, 1);
        EXPECT_EQ(user.problems[2].left, 2) << "a line failing only its range must not leave a trace";
    }
}

TEST_F(RunControllerTest, LongLoadAsksTheViewWhetherToGoOn)
{
    StartWith("1,+,1\n2,+,2\n");
    FinishRun(view);
    const userj before = user;
    // Five megabytes of skipped lines before the one problem: one question on the way.
    std::string big(5u << 20, '\n');
    // The file is 5,242,880 newlines and this line of 6 bytes, so the total in the loading call is
    // 5,242,886.
    big += "3,+,4\n";
    WriteBytes(dir.File("big.csv"), big);
    user.problemFile = dir.File("big.csv");

    view.calls.clear();
    view.keepLoading = false;
    StartCommand(view);
    ASSERT_EQ(view.calls.size(), 1u) << "a cancelled Start says nothing more";
    EXPECT_EQ(view.calls[0].rfind("loading ", 0), 0u);
    EXPECT_TRUE(view.calls[0].ends_with("/" + std::to_string(big.size())));
    EXPECT_EQ(user.count, before.count);
    EXPECT_EQ(user.current, before.current);
    EXPECT_EQ(user.problems[1].left, 1);

    view.calls.clear();
    view.keepLoading = true;
    StartCommand(view);
    // One loading call and the five of a normal start: title, problem, start off, stop on, keys
    // on.
    EXPECT_EQ(view.calls.size(), 6u);
    EXPECT_EQ(view.problem, "3+4=");
    EXPECT_EQ(user.count, 1);
}

TEST_F(RunControllerTest, ColourSwitchesAtEveryJudgementWhileTheOptionIsOn)
{
    StartWith("1,+,1\n1,+,2\n1,+,3\n");
    user.color = true;
    std::vector<TColor> seen;
    // The colour changes whether the key was right or wrong: the wrong 5 gives black, then the
    // right 2, 3 and 4 give red, black and red.
    for (const char* key : { "5", "2", "3", "4" }) {
        AnswerAfter(10, key);
        seen.push_back(view.colour);
    }
    EXPECT_EQ(seen, (std::vector<TColor> { clBlack, clRed, clBlack, clRed }));

    user.color = false;
    StartWith("1,+,1\n");
    AnswerAfter(10, "9");
    AnswerAfter(10, "2");
    EXPECT_EQ(view.colour, clRed) << "with the option off the colour stays";
}

TEST_F(RunControllerTest, TimeTextFromWholeMilliseconds)
{
    struct TimeCase {
        std::int32_t ms;
        const char* separator;
        const char* text;
    };
    // The text is rounded to a tenth with halves going up: 1250 gives 1.3 and 1249 gives 1.2.
    // ResultsTest expects 0.3 for the same 350 ms that reads 0.4 here, so sharing one routine
    // would change one of them.
    const TimeCase cases[] = { { 1250, ".", "(1.3びょう)" }, { 1249, ".", "(1.2びょう)" }, { 350, ".", "(0.4びょう)" },
        { 49, ".", "(0.0びょう)" }, { 75'000, ".", "(75.0びょう)" }, { 1250, ",", "(1,3びょう)" } };
    for (const TimeCase& c : cases) {
        platform.separator = c.separator;
        StartWith("1,+,1\n");
        AnswerAfter(c.ms, "2");
        EXPECT_EQ(view.time, c.text) << c.ms;
        EXPECT_EQ(user.problems[1].seconds, static_cast<float>(c.ms / 1000.0));
    }
}

TEST_F(RunControllerTest, TimesComeFromAClockThatOnlyGoesForward)
{
    // The wall clock passes midnight, is set back 10 s, or forward an hour while a problem is on
    // screen; the monotonic clock goes on 1.2 s each time, and wraps its 32 bits once.
    struct ClockCase {
        const char* name;
        LocalDateTime shown, answered;
        std::int32_t monotonicStart;
    };
    // 86,399,500 is half a second short of a day in milliseconds, so 1200 more passes the length
    // of a day. INT32_MAX - 500 goes over to -2,147,482,949, and -700 goes through zero to 500.
    // The difference has to come out as 1200 in each case.
    const ClockCase cases[] = {
        { "past midnight", { 2024, 3, 9, 23, 59, 59 }, { 2024, 3, 10, 0, 0, 0 }, 86'399'500 },
        { "set back 10 s", { 2024, 3, 9, 14, 5, 7 }, { 2024, 3, 9, 14, 4, 58 }, 5'000 },
        { "set forward an hour", { 2024, 3, 9, 14, 5, 7 }, { 2024, 3, 9, 15, 5, 8 }, 5'000 },
        { "monotonic wraps", { 2024, 3, 9, 14, 5, 7 }, { 2024, 3, 9, 14, 5, 8 }, INT32_MAX - 500 },
        { "monotonic wraps past zero", { 2024, 3, 9, 14, 5, 7 }, { 2024, 3, 9, 14, 5, 8 }, -700 },
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform.now = c.shown;
        platform.monotonicMs = c.monotonicStart;
        StartWith("1,+,1\n");
        platform.now = c.answered;
        // Added as unsigned, since a signed sum past INT32_MAX would be undefined behaviour.
        platform.monotonicMs = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.monotonicStart) + 1200u);
        CheckAnswer(view, "2");
        EXPECT_EQ(view.time, "(1.2びょう)");
        EXPECT_EQ(user.problems[1].seconds, 1.2f);
    }
}

TEST_F(RunControllerTest, ShuffleOnlyWhenAsked)
{
    std::string bytes;
    for (int i = 0; i <= 10; ++i)
        bytes += std::to_string(i) + ",+,0\n";
    StartWith(bytes);
    EXPECT_EQ(user.problems[1].left, 0);
    EXPECT_EQ(user.problems[11].left, 10);

    user.shuffle = true;
    StartWith(bytes);
    // A shuffle may also leave the order as it was, but with 11 problems that is 1 chance in
    // 39,916,800.
    bool moved = false;
    for (int n = 1; n <= 11; ++n)
        moved |= user.problems[n].left != n - 1;
    EXPECT_TRUE(moved);
    EXPECT_EQ(view.problem, std::to_string(user.problems[1].left) + "+0=");
}

// A pupil's practice runs in its own order, whatever the shuffle option and the problem file say,
// and at most a table's worth; without a fact it is refused as a file without a problem is.
TEST_F(RunControllerTest, PracticeRunsInItsOwnOrderWithoutTheProblemFile)
{
    user.shuffle = true;
    // This file is never made, so a practice that tried to load it would end in a warning instead
    // of a run.
    user.problemFile = dir.File("gone.csv");
    std::vector<Fact> facts;
    for (int i = 0; i <= 10; ++i)
        facts.push_back({ '+', i, 0 });
    facts.push_back({ '-', 10, 6 });
    StartPractice(view, facts);
    EXPECT_EQ(
        view.calls, (Calls { "title すうゆうちょう－　1もんめ", "problem 0+0=", "start off", "stop on", "keys on" }));
    EXPECT_EQ(user.count, 12);
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(user.problems[n].left, n - 1);
    EXPECT_EQ(ProblemText(user.problems[12]), "10-6");
    EXPECT_TRUE(user.problems[12].firstTry);
    EXPECT_TRUE(user.shuffle) << "the option stays as the user set it";

    // The run is a run as any other: answered in order to the end.
    for (int n = 1; n <= 12; ++n)
        AnswerAfter(1000, std::to_string(ResultOf(user.problems[n])));
    EXPECT_FALSE(view.IsStopEnabled());
    EXPECT_EQ(user.current, 13);

    // 600 facts go in and 500 are kept. The rest are dropped without a warning, as the comparison
    // of view.warnings further down finds just the one from the empty practice.
    facts.assign(600, { '+', 1, 2 });
    StartPractice(view, facts);
    EXPECT_EQ(user.count, 500);

    // A mark no start here would leave, so finding 7 again shows that the refused practice did not
    // touch count.
    user.count = 7;
    view.calls.clear();
    StartPractice(view, {});
    EXPECT_EQ(view.warnings, (std::vector<std::string> { "問題ファイルに正しい問題がありません！|警告" }));
    EXPECT_EQ(view.calls.size(), 1u) << "nothing but the warning";
    EXPECT_EQ(user.count, 7);
}

} // namespace
