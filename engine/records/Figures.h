#pragma once

#include "engine/records/Records.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What a set of runs comes to: the figures of the records window's summary, a run's row and the
// fact grid, and the facts to practise.

// The figures of a set of runs, over all their answers.
struct RunSummary {
    std::int32_t answered = 0;
    std::int32_t firstTry = 0;
    // Twice the median time in tenths, so that the mean of two middle times stays a whole number.
    std::int64_t medianTenthsX2 = 0;
    std::int64_t totalTenths = 0;

    double Percent() const { return answered == 0 ? 0.0 : 100.0 * firstTry / answered; }
};
RunSummary Summarise(const std::vector<const RunRecord*>& runs);

// "87%": the first-try percent rounded half up; "-" without answers.
std::string PercentText(const RunSummary& summary);
// Seconds in the pattern "0.0", halves rounded up; "-" without answers.
std::string MedianText(const RunSummary& summary, const std::string& separator);
std::string TotalText(const RunSummary& summary, const std::string& separator);

// How an answer went: at the first try and no slower than twice the median of the runs looked
// at, at the first try but slower, or after a wrong press.
enum class AnswerState : std::uint8_t { Fast, Slow, Missed };
AnswerState StateOf(const RecordedAnswer& answer, std::int64_t medianTenthsX2);

// What the selected runs say about one fact.
struct FactCell {
    std::int32_t asked = 0;
    std::int32_t slow = 0;
    std::int32_t missed = 0;
    std::int64_t totalTenths = 0;
    std::int32_t longestTenths = 0;
    AnswerState state = AnswerState::Fast; // the worst of its answers
};
std::map<Fact, FactCell> FactCells(const std::vector<const RunRecord*>& runs, std::int64_t medianTenthsX2);

// The facts missed or slow in the runs, each once, in the order they were first asked (the runs
// taken oldest first).
std::vector<Fact> PractiseFacts(const std::vector<const RunRecord*>& runs);
