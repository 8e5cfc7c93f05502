/*
 * Stands in for the quiz's two views in tests, holding in plain public fields what the engine
 * shows. The quiz view keeps state twice: the fields hold the latest value, while `calls` holds
 * the order in which things happened. The results view keeps only the rows since the last clear.
 * Nothing here resets a recording, so a test that looks at one stretch clears `calls` itself.
 */
#pragma once

#include "engine/quiz/Results.h"
#include "engine/quiz/RunController.h"

#include <string>
#include <vector>

// A QuizView that behaves like the window's controls and records every call as a line of text.
class RecordingQuizView : public QuizView {
public:
    std::string title, problem, judgement, time;
    TColor colour = clWindowText;
    // Setters log even when the value stays the same, so `calls` can show a repeat that these
    // flags cannot.
    bool startEnabled = true, stopEnabled = false, numbersEnabled = false;
    int resultsShown = 0;
    std::vector<std::string> calls;
    std::vector<std::string> warnings; // "text|caption"

    void SetWindowTitle(const std::string& text) override
    {
        title = text;
        calls.push_back("title " + text);
    }
    void SetProblemText(const std::string& text) override
    {
        problem = text;
        calls.push_back("problem " + text);
    }
    void SetJudgementText(const std::string& text) override
    {
        judgement = text;
        calls.push_back("judgement " + text);
    }
    TColor GetJudgementColour() const override { return colour; }
    void SetJudgementColour(TColor c) override
    {
        colour = c;
        calls.push_back("colour " + std::to_string(c));
    }
    void SetTimeText(const std::string& text) override
    {
        time = text;
        calls.push_back("time " + text);
    }
    void SetStartEnabled(bool on) override
    {
        startEnabled = on;
        calls.push_back(on ? "start on" : "start off");
    }
    void SetStopEnabled(bool on) override
    {
        stopEnabled = on;
        calls.push_back(on ? "stop on" : "stop off");
    }
    // Answers from what SetStopEnabled last stored, so code that asks the view sees its own
    // earlier change. Queries like this one leave no line in `calls`.
    bool IsStopEnabled() const override { return stopEnabled; }
    void SetNumberButtons(bool on) override
    {
        numbersEnabled = on;
        calls.push_back(on ? "keys on" : "keys off");
    }
    void ShowResults() override
    {
        ++resultsShown;
        calls.push_back("results");
    }
    void ShowWarning(const std::string& text, const std::string& caption) override
    {
        warnings.push_back(text + "|" + caption);
        // The caption goes into `warnings` alone; a check on `calls` cannot tell two captions
        // apart.
        calls.push_back("warning " + text);
    }
    void FileRefused(const std::string& path, const std::string& why) override
    {
        calls.push_back("refused " + path + ": " + why);
    }
    std::string progress; // the free cell's text, left out of the calls
    void SetProgressText(const std::string& text) override { progress = text; }
    // Leaves `resultsShown` as it is: that counts showings, not whether results are on view now.
    void ForgetResults() override { calls.push_back("forget results"); }
    bool keepLoading = true; // what KeepLoading answers
    bool KeepLoading(std::uint64_t bytesRead, std::uint64_t fileSize) override
    {
        // Logged before the answer, so a load that is told to stop still leaves its last line,
        // such as "loading 4096/10000".
        calls.push_back("loading " + std::to_string(bytesRead) + "/" + std::to_string(fileSize));
        return keepLoading;
    }
};

// A ResultsView that keeps its rows as "number|problem|answer|mark|time".
class RecordingResultsView : public ResultsView {
public:
    std::vector<std::string> rows;
    int clears = 0;

    void ClearRows() override
    {
        rows.clear();
        // Counts a clear of an empty list too.
        ++clears;
    }
    void AddRow(const std::string& number, const std::string& problem, const std::string& answer,
        const std::string& mark, const std::string& time) override
    {
        rows.push_back(number + "|" + problem + "|" + answer + "|" + mark + "|" + time);
    }
};
