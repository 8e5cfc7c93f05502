#pragma once

#include <array>
#include <cstdint>
#include <string>

// One problem of the table.
struct Problem {
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::string op; // "+" or "-" once loaded; at most 2 characters
    float seconds = 0.0f; // time of the correct answer, single precision on purpose
    bool firstTry = false;
};

// The 500 slots of the problem table, numbered 1 to 500. There is no slot 0.
class ProblemTable {
public:
    static constexpr int kCapacity = 500;

    Problem& operator[](int slot);
    const Problem& operator[](int slot) const;

private:
    std::array<Problem, kCapacity> m_slots {};
};

// The quiz state: every piece of program state, in one record that lives as long as the program.
struct userj {
    std::int32_t answer = 0;
    std::int32_t count = 0;
    std::int32_t current = 0;
    ProblemTable problems;
    std::int32_t startMs = 0;
    std::string problemFile; // UTF-8, as the file system takes it
    bool kanji = false;
    bool output = false;
    bool shuffle = false;
    bool color = false;
    // Beside the designed state: the class, when one is set up. The class folder (UTF-8, ending in
    // '/'; empty: no class) holds the class list and a folder per pupil; `pupil` is the name chosen
    // at this machine (empty: none yet). Without a class the program behaves as it always has.
    std::string classFolder;
    std::string pupil;
    // With a class, a run that ends leaves the pupil's name beside their results until the next Start,
    // which lets it go and asks who is at the keyboard (engine/quiz/PupilTurn.h). `lastPupil` is the
    // child whose run ended last here, whom the picker offers first once the name is let go.
    bool pupilHasRun = false;
    std::string lastPupil;
};

extern userj user;

// The problem as written, such as "3+4" or "12-5".
std::string ProblemText(const Problem& problem);

// Its result: left + right for "+", left - right for "-", 0 for a slot that holds no operator.
std::int32_t ResultOf(const Problem& problem);

// Returns the quiz state to its values at program start (for tests).
void ResetQuizState();
