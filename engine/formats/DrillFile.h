#pragma once

#include "engine/base/Platform.h"
#include "engine/formats/Fact.h"

#include <cstdint>
#include <string>
#include <vector>

// A drill: a problem file that the program writes, of facts made from a plan, or chosen from the
// records (practise the misses, the class's drill).

// What a new drill holds: + and/or -, both numbers from `low` to `high`, answers from 0 (1 without
// zero) to `largestAnswer`; without zero, no number is 0 either.
struct DrillPlan {
    bool addition = true;
    bool subtraction = false;
    std::int32_t low = 0;
    std::int32_t high = 10;
    std::int32_t largestAnswer = 10;
    bool withoutZero = false;
};
// Every fact of the plan, additions first, each by its first and then its second number.
std::vector<Fact> MakeDrill(const DrillPlan& plan);

// A uniform shuffle, drawn from the platform's generator (seed it first, as Start does).
void ShuffleFacts(std::vector<Fact>& facts);

// The facts as a problem file: one "3,+,4" line each, CR LF, in code page 932 (which is ASCII here).
std::string ProblemFileBytes(const std::vector<Fact>& facts);

// folder + stem + "20240309.csv" for the date (or another extension), or with "_2", "_3" ... the
// first name not taken now: the name to propose.
std::string DatedFileName(const std::string& folder, const std::string& stem, const LocalDateTime& when,
    const std::string& extension = ".csv");

// Writes a problem file, whole or not at all. A file at the path is replaced (atomically: it keeps
// its old bytes when the write fails) only when `replace` says so, the user having been asked;
// else the file is created new, and anything at the path makes it fail. Raises IoError.
void WriteProblemFile(const std::string& path, const std::vector<Fact>& facts, bool replace);
