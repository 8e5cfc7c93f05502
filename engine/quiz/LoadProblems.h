#pragma once

#include "engine/formats/ProblemFile.h"

#include <array>
#include <cstdint>
#include <string>

// The problem file read into the quiz table at Start, and the table shuffled.

// Keeps the problems that a scan stores, to put them in the table at once.
class ProblemLoader : public LineSink {
public:
    void Line(const LineReport& report) override;
    std::int32_t Count() const { return m_count; }
    // Puts the problems in slots 1 to Count() and sets user.count. A line that failed only the
    // range test after the last stored one also writes the slot after them, as the reading rules
    // do (a later valid line would have taken that slot over).
    void Apply() const;

private:
    struct Row {
        std::int32_t left;
        std::int32_t right;
        char op;
    };
    std::array<Row, ProblemScanner::kMaxProblems> m_rows {};
    std::int32_t m_count = 0;
    bool m_rangeOnly = false; // m_rows[m_count] holds such a line
};

// Puts a problem in a slot of the table as Start does (first try until answered wrong).
void PutProblem(std::int32_t slot, std::int32_t left, std::int32_t right, char op);

enum class LoadOutcome { Loaded, NoProblems, Unreadable, Cancelled };

struct LoadResult {
    LoadOutcome outcome = LoadOutcome::Loaded;
    std::string why; // for Unreadable: why, in plain Japanese
};

// Reads the problem file at user.problemFile into the table. The quiz state changes only when the
// outcome is Loaded (at least one problem); invalid lines are skipped without a word.
LoadResult LoadProblems(const ReadProgress& progress = {});

// Mixes the problems of slots 1 to count (a uniform Fisher–Yates shuffle). First-try marks and
// times stay in their slots.
void ShuffleProblems();
