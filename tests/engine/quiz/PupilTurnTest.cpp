/*
 * Plays the steps of children sharing a machine and checks whose name the next run goes under and
 * when a name is let go. The steps call the engine's commands, which work on the global user,
 * while a recording view keeps what the screen would show and a test platform supplies the clock.
 * A press of Start first asks StartAsksForPupil: either the name is let go or a run is started,
 * never both. Both tests walk a table and rebuild the state for each row, since a row must not see
 * the pupil or the run of the one before.
 */
#include "engine/quiz/PupilTurn.h"
#include "engine/quiz/QuizState.h"
#include "engine/quiz/RunController.h"
#include "tests/support/RecordingViews.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class PupilTurnTest : public ::testing::Test {
protected:
    // The tests call this again for each row of their tables. It does not reset the view, so they
    // replace that themselves.
    void SetUp() override
    {
        ResetQuizState();
        user.problemFile = dir.File("problems.csv");
        // Two problems, with answers 7 and 3, so the second right answer ends a run.
        WriteBytes(user.problemFile, "3,+,4\r\n5,-,2\r\n");
        platform.monotonicMs = 10'000;
    }
    // Start as the main window's button does it: a run, or the name let go before the picker.
    void PressStart()
    {
        if (StartAsksForPupil())
            LetPupilGo(view);
        else
            StartCommand(view);
    }
    // One step of a child at the machine: "pick NAME", "start", "answer" (the problem shown, rightly),
    // "stop".
    void Do(const std::string& step)
    {
        if (step.rfind("pick ", 0) == 0)
            PickPupil(view, step.substr(5));
        else if (step == "start")
            PressStart();
        else if (step == "answer")
            CheckAnswer(view, std::to_string(user.answer));
        else if (step == "stop")
            FinishRun(view);
        else
            FAIL() << "no such step: " << step;
    }

    TempDir dir;
    TestPlatform platform;
    ScopedPlatform scoped { platform };
    RecordingQuizView view;
};

struct TurnCase {
    const char* name;
    bool inAClass;
    const char* steps; // separated by ", "
    bool asks; // the next Start asks who is there
    const char* pupil; // the name the next run would be under
    const char* offered; // the name the picker offers first
    int runs; // runs started
};

// Take pick たろう, start, answer, answer: the second answer ends the run, yet the name stays in
// user.pupil until the next Start. That row therefore expects asks to be true with pupil still
// たろう; one more start empties pupil and leaves the name as the one offered.
const TurnCase kTurns[] = {
    { "no class: Start always runs", false, "start, answer, answer, start, stop", false, "", "", 2 },
    { "no class: a name picked changes nothing of Start", false, "pick たろう, start, stop, start", false, "たろう",
        "たろう", 2 },
    { "class, no name yet: Start asks and runs nothing", true, "start", true, "", "", 0 },
    { "class, a name picked: Start runs under it", true, "pick たろう, start", false, "たろう", "たろう", 1 },
    { "a run that ends lets the name go at the next Start", true, "pick たろう, start, answer, answer", true, "たろう",
        "たろう", 1 },
    { "the next Start asks, the finisher offered first", true, "pick たろう, start, answer, answer, start", true, "",
        "たろう", 1 },
    { "Stop ends a run too", true, "pick たろう, start, stop, start", true, "", "たろう", 1 },
    { "the same child goes on with one pick", true, "pick たろう, start, stop, start, pick たろう, start", false,
        "たろう", "たろう", 2 },
    { "another child picks their own", true, "pick たろう, start, stop, start, pick はなこ", false, "はなこ", "はなこ",
        1 },
    { "a picker closed without a name keeps asking", true, "pick たろう, start, stop, start, start", true, "", "たろう",
        1 },
    { "a name picked before any run is used as it is", true, "pick たろう, pick はなこ, start", false, "はなこ",
        "はなこ", 1 },
    { "during a run the name stays", true, "pick たろう, start, answer", false, "たろう", "たろう", 1 },
};

TEST_F(PupilTurnTest, RunsTakeTheNamePickedForThem)
{
    for (const TurnCase& c : kTurns) {
        SCOPED_TRACE(c.name);
        SetUp();
        view = RecordingQuizView {};
        user.classFolder = c.inAClass ? dir.File("1-2/") : "";
        std::istringstream steps(c.steps);
        int runs = 0;
        for (std::string step; std::getline(steps, step, ',');) {
            // The split is at the comma, which leaves the space after it at the front of the next
            // step, where Do would not know it.
            step.erase(0, step.find_first_not_of(' '));
            const bool wasRunning = view.stopEnabled;
            Do(step);
            // A run counts when Stop goes from off to on within a step. In pick たろう, start, stop,
            // start the second start only asks, so runs stays at 1.
            runs += !wasRunning && view.stopEnabled ? 1 : 0;
        }
        EXPECT_EQ(StartAsksForPupil(), c.asks);
        EXPECT_EQ(user.pupil, c.pupil);
        EXPECT_EQ(PupilToOffer(), c.offered);
        EXPECT_EQ(runs, c.runs);
    }
}

struct ClearCase {
    const char* name;
    bool kanji;
    bool letGo; // the name let go by Start, else another name picked
    const char* title;
};

const ClearCase kClears[] = {
    { "let go by Start", false, true, "すうゆうちょう" },
    { "another name picked", false, false, "すうゆうちょう" },
    { "let go, in kanji", true, true, "数遊帳" },
    { "picked, in kanji", true, false, "数遊帳" },
};

TEST_F(PupilTurnTest, ChangeOfNameLeavesNothingOfTheLastRun)
{
    for (const ClearCase& c : kClears) {
        SCOPED_TRACE(c.name);
        SetUp();
        view = RecordingQuizView {};
        user.classFolder = dir.File("1-2/");
        user.kanji = c.kanji;
        PickPupil(view, "たろう");
        PressStart();
        // 3+4 is 7, so 6 is a miss and problem 1 loses its first-try mark; with problem 2 right at
        // once the result is 1/2.
        CheckAnswer(view, "6"); // a miss first
        platform.monotonicMs += 2000;
        Do("answer");
        Do("answer");
        // The child who finished sees their run to the end, under their name.
        ASSERT_EQ(view.resultsShown, 1);
        EXPECT_EQ(view.judgement, c.kanji ? "当たり" : "あたり");
        EXPECT_FALSE(view.time.empty());
        EXPECT_EQ(view.progress, "○ 1/2");
        EXPECT_NE(view.title, c.title);
        EXPECT_EQ(user.pupil, "たろう");

        view.calls.clear();
        // With the run over and a class set, this Start lets the name go instead of running, so
        // both ways must clear the screen with the same calls.
        if (c.letGo)
            PressStart();
        else
            PickPupil(view, "はなこ");
        EXPECT_EQ(view.calls,
            (Calls { std::string("title ") + c.title, "problem ", "judgement ", "time ", "forget results" }));
        EXPECT_EQ(view.progress, "");
        EXPECT_FALSE(view.stopEnabled);
        EXPECT_EQ(user.pupil, c.letGo ? "" : "はなこ");
    }
}

} // namespace
