/*
 * Takes a quiz from Start to its results, keeping its place in the global user record.
 * StartCommand and StartPractice fill the problem table and hand over to StartRun, which shows
 * slot 1. From then on CheckAnswer drives the run: a right answer moves user.current forward, and
 * the last one leads to FinishRun. ShowProblem leaves the expected result in user.answer, so a
 * problem has to be shown before its answer is judged.
 */
#include "engine/quiz/RunController.h"

#include "engine/base/Format.h"
#include "engine/base/Platform.h"
#include "engine/formats/Fact.h"
#include "engine/quiz/LoadProblems.h"
#include "engine/quiz/QuizState.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace {

void SwitchColour(QuizView& view) { view.SetJudgementColour(view.GetJudgementColour() == clBlack ? clRed : clBlack); }

} // namespace

void StartCommand(QuizView& view)
{
    const auto warn = [&view](const NotationText& text) {
        view.ShowWarning(text.In(user.kanji), RunTexts::kWarningCaption.In(user.kanji));
    };
    if (!System().FileExists(user.problemFile)) {
        warn(RunTexts::kMissingFile);
        return;
    }

    const auto keepLoading
        = [&view](std::uint64_t bytesRead, std::uint64_t fileSize) { return view.KeepLoading(bytesRead, fileSize); };
    const LoadResult load = LoadProblems(keepLoading);
    switch (load.outcome) {
    case LoadOutcome::Loaded:
        break;
    case LoadOutcome::NoProblems:
        warn(RunTexts::kNoProblems);
        return;
    case LoadOutcome::Unreadable:
        view.FileRefused(user.problemFile, load.why);
        warn(RunTexts::kUnreadableFile);
        return;
    case LoadOutcome::Cancelled:
        return;
    }

    System().Seed(System().ClockSeed());
    if (user.shuffle)
        ShuffleProblems();
    StartRun(view);
}

void StartPractice(QuizView& view, const std::vector<Fact>& facts)
{
    if (facts.empty()) {
        view.ShowWarning(RunTexts::kNoProblems.In(user.kanji), RunTexts::kWarningCaption.In(user.kanji));
        return;
    }
    // The minimum is taken before the cast, so the cast sees at most 500: of 620 facts, the first
    // 500 are used.
    const auto count
        = static_cast<std::int32_t>(std::min(facts.size(), static_cast<std::size_t>(ProblemTable::kCapacity)));
    for (std::int32_t n = 1; n <= count; ++n) {
        const Fact& fact = facts[static_cast<std::size_t>(n - 1)];
        PutProblem(n, fact.left, fact.right, fact.op);
    }
    user.count = count;
    StartRun(view);
}

void StartRun(QuizView& view)
{
    user.current = 1;
    ShowProblem(view);
    view.SetStartEnabled(false);
    view.SetStopEnabled(true);
    view.SetNumberButtons(true);
    // Read last, so that showing problem 1 and switching the controls do not count towards its
    // time.
    user.startMs = System().MonotonicMs();
}

void ShowProblem(QuizView& view)
{
    const bool k = user.kanji;
    view.SetWindowTitle(RunTexts::kTitle.In(k) + std::to_string(user.current) + RunTexts::kNth.In(k));
    const Problem& p = user.problems[user.current];
    view.SetProblemText(ProblemText(p) + "=");
    user.answer = ResultOf(p);
    // At problem 3 of 10 this gives 10 - 3 + 1 = 8.
    view.SetProgressText(RunTexts::kLeft.In(k) + (" " + std::to_string(user.count - user.current + 1)));
}

void CheckAnswer(QuizView& view, const std::string& text)
{
    // The Stop button's state tells whether a run is on; without this check, a late answer would
    // be judged against the user.answer left by the last problem.
    if (!view.IsStopEnabled())
        return;
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to be a number: "3a" parses as 3 but stops before the end, so it is
    // judged wrong, as empty text is.
    const bool isNumber = error == std::errc {} && end == text.data() + text.size() && !text.empty();

    if (isNumber && n == user.answer) {
        // On a clock that only goes forward, neither midnight nor a clock being set changes a time.
        const std::int32_t elapsed = MsSince(user.startMs);
        if (user.color)
            SwitchColour(view);
        view.SetJudgementText(RunTexts::kRight.In(user.kanji));
        user.problems[user.current].seconds = static_cast<float>(elapsed / 1000.0);
        const std::string t = FormatTenthsFromMs(elapsed, System().DecimalSeparator());
        view.SetTimeText("(" + t + RunTexts::kSeconds.In(user.kanji) + ")");
        if (user.current == user.count) {
            // One past the last slot, because FinishRun and BuildResults both go up to current -
            // 1; at 10 problems, current becomes 11.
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
    view.SetJudgementText(RunTexts::kWrong.In(user.kanji));
    // The problem stays on screen and startMs is left alone, so the time finally stored includes
    // the wrong tries.
    user.problems[user.current].firstTry = false;
}

void FinishRun(QuizView& view)
{
    // The slot at user.current counts as unanswered: with current at 4, slots 1 to 3 are counted
    // and the score is out of 3.
    int firstTries = 0;
    for (int n = 1; n < user.current; ++n)
        firstTries += user.problems[n].firstTry ? 1 : 0;
    view.SetProgressText(RunTexts::kFirstTries.In(user.kanji) + (" " + std::to_string(firstTries)) + "/"
        + std::to_string(user.current - 1));
    view.ShowResults();
    view.SetStopEnabled(false);
    view.SetStartEnabled(true);
    // The results file is written under the name; the next run is someone's again (PupilTurn.h).
    user.pupilHasRun = !user.pupil.empty();
}
