#pragma once

#include "engine/formats/PracticeFile.h"
#include "engine/records/Fluency.h"
#include "engine/records/Records.h"

#include <cstdint>
#include <string>
#include <vector>

// A pupil's own practice: the problems of their next run, chosen from what their records say of each
// fact of the set (Fluency.h). It is written as an ordinary problem file and run as any other, so
// its results file is as any other. docs/ARCHITECTURE.md gives the rules in full.

// Why a problem is in the practice.
enum class PracticeReason : std::uint8_t {
    Missed, // due, missed the last day it was asked
    Slow, // due, counted out the last day it was asked
    Learning, // due, fluent on one day only so far, or not due yet but learning
    Review, // known and due again (or brought forward where nothing else is left)
    New, // never asked: the easiest first
    Repeat, // the set is smaller than the practice: the facts once more, in turn
};

struct PracticeItem {
    Fact fact;
    PracticeReason reason = PracticeReason::New;
    bool operator==(const PracticeItem&) const = default;
};

// At most this many new facts a practice while the set has others to practise, and none while this
// many facts are being worked on (missed, slow, or in time but not at once): a few new facts at a
// time, so that each comes back often enough to be learnt.
inline constexpr std::int32_t kNewAtOnce = 4;
inline constexpr std::int32_t kFactsInWork = 8;

struct Practice {
    std::vector<PracticeItem> items; // in the order of the run
    std::vector<FactProgress> progress; // what the records said, in the set's order
};

// The order in which new facts come: facts with 0, then with 1, then doubles (and their halves),
// then with 2, then near doubles, then the rest; within each, the smaller sum or first number
// first, and a sum before a difference of the same size. Lower is easier.
std::int32_t EaseRank(const Fact& fact);

// Chooses `count` problems from the progress of a set on `today`, each fact once: the facts due that
// are being learnt, missed before slow before the others, the longest due first; the known facts due
// again, the furthest overdue first; a few new facts, the easiest first; and, where these do not
// fill the practice, the facts being learnt that are not due yet, then the known facts that are due
// soonest, and only where nothing else is left more new facts (a first practice is all new). A set
// smaller than the practice comes round again. Never the same fact twice in a row, unless the set
// holds a single fact.
std::vector<PracticeItem> ChoosePractice(const std::vector<FactProgress>& progress, std::int32_t count, Day today);

// The practice that the runs (in any order) call for on `today`.
Practice MakePractice(const std::vector<const RunRecord*>& runs, const PracticeSetup& setup, Day today);

// The practice of the pupil whose results files are in `folder`: the one `pikuno --practice` writes
// and the main window's practice asks. Raises IoError when the folder cannot be listed (missing
// included: a pupil without a folder yet has no runs, which the caller may choose to say).
Practice PracticeOfFolder(
    const std::string& folder, const PracticeSetup& setup, Day today, RecordsCache* cache = nullptr);

// The facts of the practice in order, for its problem file.
std::vector<Fact> PracticeFacts(const Practice& practice);

// What a practice holds, in kanji for the teacher: "20 問（まちがい 3、遅い 2、復習 8、初めて 7）".
std::string PracticeText(const Practice& practice);
