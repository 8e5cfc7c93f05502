#pragma once

#include "engine/base/Notation.h"
#include "engine/quiz/Colour.h"

#include <cstdint>
#include <string>
#include <vector>

struct Fact;

// The main window as the run controller sees it.
class QuizView {
public:
    virtual ~QuizView() = default;

    virtual void SetWindowTitle(const std::string& text) = 0;
    virtual void SetProblemText(const std::string& text) = 0;
    virtual void SetJudgementText(const std::string& text) = 0;
    virtual TColor GetJudgementColour() const = 0;
    virtual void SetJudgementColour(TColor colour) = 0;
    virtual void SetTimeText(const std::string& text) = 0;
    virtual void SetStartEnabled(bool enabled) = 0;
    virtual void SetStopEnabled(bool enabled) = 0;
    virtual bool IsStopEnabled() const = 0;
    // All eleven number keys, 0 to 10, alike.
    virtual void SetNumberButtons(bool enabled) = 0;
    // Shows the results window, not modal, and brings it to the front.
    virtual void ShowResults() = 0;
    virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
    // Called every few MiB while Start reads a long problem file; false cancels the Start, which
    // then changes nothing and says nothing.
    virtual bool KeepLoading(std::uint64_t /*bytesRead*/, std::uint64_t /*fileSize*/) { return true; }
    // Start found the problem file but cannot read it, for the reason given in plain Japanese; the
    // warning follows. For the log: the warning's designed text does not say why.
    virtual void FileRefused(const std::string& /*path*/, const std::string& /*why*/) { }
    // The progress of the run for the keypad's free cell: problems left while it runs, the first-try
    // count when it has ended. Beside the designed controls, so nothing else depends on it.
    virtual void SetProgressText(const std::string& /*text*/) { }
    // The results window of the last run closes and forgets its rows: the child at the keyboard has
    // changed (engine/quiz/PupilTurn.h).
    virtual void ForgetResults() { }
};

// Start: checks and loads the problem file, shuffles it when asked, and starts a run.
void StartCommand(QuizView& view);
// Start with a pupil's own practice instead of the problem file: its facts (up to the table's 500)
// in the table in its order, never shuffled, since the order is the practice's, whatever the
// shuffle option says; then the run as StartCommand starts it. No fact: the warning of a problem
// file without a problem, and no run.
void StartPractice(QuizView& view, const std::vector<Fact>& facts);
// Shows problem 1, switches the controls and starts the clock.
void StartRun(QuizView& view);
// Shows the problem in slot user.current and sets user.answer.
void ShowProblem(QuizView& view);
// Judges the answer given as the caption of a number key.
void CheckAnswer(QuizView& view, const std::string& text);
// Ends the run and shows the results.
void FinishRun(QuizView& view);

// The texts of the run, exactly as the window shows them, in both notations (some read the same).
namespace RunTexts {
inline constexpr NotationText kProgramTitle { "すうゆうちょう", "数遊帳" }; // between runs
inline constexpr NotationText kTitle { "すうゆうちょう－　", "数遊帳－　" }; // then N and kNth
inline constexpr NotationText kNth { "もんめ", "問目" };
inline constexpr NotationText kRight { "あたり", "当たり" };
inline constexpr NotationText kWrong { "はずれ", "はずれ" };
inline constexpr NotationText kSeconds { "びょう", "秒" }; // "(" T kSeconds ")"
inline constexpr NotationText kLeft { "のこり", "残り" }; // problems left, the one on screen included
inline constexpr NotationText kFirstTries { "○", "○" }; // then first tries "/" problems answered
inline constexpr NotationText kMissingFile { "問題ファイルが見つかりません！", "問題ファイルが見つかりません！" };
inline constexpr NotationText kUnreadableFile { "問題ファイルを読み込めません！", "問題ファイルを読み込めません！" };
inline constexpr NotationText kNoProblems { "問題ファイルに正しい問題がありません！",
    "問題ファイルに正しい問題がありません！" };
inline constexpr NotationText kWarningCaption { "警告", "警告" };
}
