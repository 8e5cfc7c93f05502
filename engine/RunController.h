#pragma once

#include "Colour.h"

#include <cstdint>
#include <string>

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
};

// Start: checks and loads the problem file, shuffles it when asked, and starts a run.
void StartCommand(QuizView& view);
// Shows problem 1, switches the controls and starts the clock.
void StartRun(QuizView& view);
// Shows the problem in slot user.current and sets user.answer.
void ShowProblem(QuizView& view);
// Judges the answer given as the caption of a number key.
void CheckAnswer(QuizView& view, const std::string& text);
// Ends the run and shows the results.
void FinishRun(QuizView& view);

// The texts of the run, exactly as the window shows them.
namespace RunTexts {
inline constexpr const char* kMissingFile = "問題ファイルが見つかりません！";
inline constexpr const char* kUnreadableFile = "問題ファイルを読み込めません！";
inline constexpr const char* kNoProblems = "問題ファイルに正しい問題がありません！";
inline constexpr const char* kWarningCaption = "警告";
inline constexpr const char* kWrong = "はずれ";
}
