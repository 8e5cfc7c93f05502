/*
 * Takes a quiz from Start to the results: loads the problems into the shared `user` state, shows
 * them one by one and judges each answer. CheckAnswer compares with user.answer, so ShowProblem
 * must have run for the slot in user.current. The Stop button being enabled doubles as the sign
 * that a run is on.
 */
#include "RunController.h"

#include "Format.h"
#include "Platform.h"
#include "ProblemFile.h"
#include "QuizState.h"

#include <charconv>
#include <cstdint>

namespace {

void SwitchColour(QuizView& view) { view.SetJudgementColour(view.GetJudgementColour() == clBlack ? clRed : clBlack); }

} // namespace

void StartCommand(QuizView& view)
{
    if (!System().FileExists(user.problemFile)) {
        view.ShowWarning(RunTexts::kMissingFile, RunTexts::kWarningCaption);
        return;
    }

    const auto keepLoading
        = [&view](std::uint64_t bytesRead, std::uint64_t fileSize) { return view.KeepLoading(bytesRead, fileSize); };
    switch (LoadProblems(keepLoading)) {
    case LoadOutcome::Loaded:
        break;
    case LoadOutcome::NoProblems:
        view.ShowWarning(RunTexts::kNoProblems, RunTexts::kWarningCaption);
        return;
    case LoadOutcome::Unreadable:
        view.ShowWarning(RunTexts::kUnreadableFile, RunTexts::kWarningCaption);
        return;
    case LoadOutcome::Cancelled:
        return;
    }

    SeedRandom(System().ClockSeed());
    if (user.shuffle)
        ShuffleProblems();
    StartRun(view);
}

void StartRun(QuizView& view)
{
    user.current = 1;
    ShowProblem(view);
    view.SetStartEnabled(false);
    view.SetStopEnabled(true);
    view.SetNumberButtons(true);
    // Taken last, so that setting up the window does not count towards the time of problem 1.
    user.startMs = System().MonotonicMs();
}

void ShowProblem(QuizView& view)
{
    const std::string n = std::to_string(user.current);
    view.SetWindowTitle(user.kanji ? "数遊帳－　" + n + "問目" : "すうゆうちょう－　" + n + "もんめ");
    const Problem& p = user.problems[user.current];
    view.SetProblemText(ProblemText(p) + "=");
    user.answer = ResultOf(p);
}

void CheckAnswer(QuizView& view, const std::string& text)
{
    // After the last problem user.current is past the run's slots, so a late key press must not
    // get through.
    if (!view.IsStopEnabled())
        return;
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to be a number: "7a" parses as 7 but stops early, and is judged wrong.
    const bool isNumber = error == std::errc {} && end == text.data() + text.size() && !text.empty();

    if (isNumber && n == user.answer) {
        // On a clock that only goes forward, neither midnight nor a clock being set changes a time.
        const std::int32_t elapsed = MsSince(user.startMs);
        if (user.color)
            SwitchColour(view);
        view.SetJudgementText(user.kanji ? "当たり" : "あたり");
        user.problems[user.current].seconds = static_cast<float>(elapsed / 1000.0);
        const std::string t = FormatTenthsFromMs(elapsed, System().DecimalSeparator());
        view.SetTimeText(user.kanji ? "(" + t + "秒)" : "(" + t + "びょう)");
        if (user.current == user.count) {
            // BuildResults lists slots 1 to user.current - 1, so this step must come before
            // FinishRun: with 10 problems, 11 makes the tenth appear.
            user.current = user.count + 1;
            FinishRun(view);
        } else {
            ++user.current;
            user.startMs = System().MonotonicMs();
            ShowProblem(view);
        }
        return;
    }

    if (user.color)
        SwitchColour(view);
    view.SetJudgementText(RunTexts::kWrong);
    // The problem and its start time stay, so the time stored in the end covers the wrong tries
    // too.
    user.problems[user.current].firstTry = false;
}

void FinishRun(QuizView& view)
{
    view.ShowResults();
    view.SetStopEnabled(false);
    view.SetStartEnabled(true);
}
