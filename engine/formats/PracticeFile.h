#pragma once

#include "engine/formats/Fact.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// What a pupil's own practice is made of: the facts to learn (the set), the problems in one
// practice, and the fluency time (すらすら), within which an answer at the first try counts as
// recalled rather than counted out. With a class they live in the class folder, so that every
// machine of the class practises alike; without one, in the settings file (settings/Settings.h).

inline constexpr std::int32_t kFluencyChoices[] = { 3, 6, 12 }; // seconds
inline constexpr std::int32_t kDefaultFluencySeconds = 6;
inline constexpr std::int32_t kDefaultPracticeCount = 20;
// A practice is a problem file, which Start reads up to its 500th problem.
inline constexpr std::int32_t kLargestPracticeCount = 500;

struct PracticeSetup {
    // The set, each fact once, in the order it was chosen in; never empty once read.
    std::vector<Fact> facts;
    std::int32_t count = kDefaultPracticeCount;
    std::int32_t fluencySeconds = kDefaultFluencySeconds;
    // The name of the problem file the set was taken from, for the teacher; "" for the default set.
    std::string from;
    // The teacher offers the practice to the pupils. Off, the setup is kept for later and nothing of
    // the practice shows: a teacher may stop it for a while without choosing the set again.
    bool inUse = true;
    bool operator==(const PracticeSetup&) const = default;
};

// A setup as read, with why it could not be read ("" when it was, or when there is none yet: the
// defaults then). What is damaged falls back to its default.
struct PracticeRead {
    PracticeSetup setup;
    std::string error;
    // A teacher's setup is there (the class's file, or the settings file's section), whether or not
    // it could be read: the defaults alone are no teacher's choice.
    bool saved = false;
    // The practice is offered: the pupils may choose it, and the teacher's records show it.
    bool InForce() const { return saved && setup.inUse; }
};

// The set when none is chosen: every sum up to 10 and its inverses, 0+0 to 10-10 (132 facts).
std::vector<Fact> DefaultPracticeFacts();

bool IsFluencyChoice(std::int32_t seconds);
// The count and the fluency time as a file gives them, each its default when it is not one of the
// values allowed (a practice of 1 to 500 problems; 3, 6 or 12 seconds).
std::int32_t PracticeCountOf(std::string_view text);
std::int32_t FluencySecondsOf(std::string_view text);

// The facts of a problem file's bytes, by the reading rules of Start, each once (the first time it
// stands): a set, as a teacher chooses it from any problem file.
std::vector<Fact> FactsOfProblemBytes(std::string_view bytes);

// A set that cannot be had from a problem file, with why in plain Japanese.
class FactSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the facts of the problem file at the path as a set, by the same rules. Raises FactSetError
// when the file cannot be read (missing, a folder, a FIFO, a read error) or holds no problem.
std::vector<Fact> ReadFactSet(const std::string& path);

// The class's practice file in the class folder: code page 932, CR LF; the lines "count=N",
// "fluency=S" and "from=NAME" (and "use=0" while the practice is not offered), then the set, a fact a line as in a
// problem file ("3,+,4"), so that the set travels with the class and no machine needs the teacher's own problem file.
inline constexpr const char* kClassPracticeName = "練習.txt";
std::string ClassPracticePath(const std::string& classFolder);

// The bytes of the class's practice file. Raises std::invalid_argument, with the reason in plain
// Japanese, for a count or a fluency time that is not allowed, and for a `from` that holds a
// control character or a character code page 932 cannot hold.
std::string PracticeFileBytes(const PracticeSetup& setup);
// The setup that the bytes hold: a missing or damaged value is its default, and a file without a
// fact has the default set.
PracticeSetup ParsePracticeFile(std::string_view bytes);

// Reads <classFolder>/練習.txt. A missing file gives the defaults and no error; one that is there
// but cannot be read gives the defaults and why.
PracticeRead ReadClassPractice(const std::string& classFolder);

// Replaces <classFolder>/練習.txt whole and atomically, as the class list is. Raises IoError, and
// std::invalid_argument as PracticeFileBytes does (nothing is written then).
void WriteClassPractice(const std::string& classFolder, const PracticeSetup& setup);
