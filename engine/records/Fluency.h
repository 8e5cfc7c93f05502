#pragma once

#include "engine/formats/Fact.h"
#include "engine/records/Period.h"
#include "engine/records/Records.h"

#include <cstdint>
#include <optional>
#include <vector>

// What a pupil's records say of each fact of a set: whether it is known, and when it is due again.
// Worked out from the results files alone, as of a day, so that every machine reading the same files
// on the same day comes to the same; docs/ARCHITECTURE.md gives the model in full.

// How one answer went against the fluency time: at the first try within half of it (recalled at
// once), within it, after it (counted out), or after a wrong press. Worse comes later.
enum class Recall : std::uint8_t { Quick, Fluent, Slow, Missed };
Recall RecallOf(const RecordedAnswer& answer, std::int32_t fluencySeconds);

enum class FactStage : std::uint8_t {
    NotYet, // never asked
    Learning, // asked, not known (yet, or any more)
    Known, // fluent at every answer from one day to a later day, the latest answer included
};

// How the spacing grows after a day of fluent answers: by this much the spacing the fact was
// remembered across, more when every answer was quick; and never past four weeks, so that a known
// fact still comes back every month.
inline constexpr double kQuickGrowth = 2.5;
inline constexpr double kFluentGrowth = 1.5;
inline constexpr std::int32_t kLongestIntervalDays = 28;

struct FactProgress {
    Fact fact;
    FactStage stage = FactStage::NotYet;
    std::int32_t asked = 0; // answers, up to the day looked at
    std::int32_t fluent = 0;
    std::int32_t slow = 0;
    std::int32_t missed = 0;
    std::int32_t daysAsked = 0;
    // The rest holds only when the fact was asked.
    Day lastAsked;
    Recall lastDay = Recall::Quick; // the worst answer of the last day it was asked
    // Its last days asked in a row on which every answer was fluent.
    std::int32_t fluentDays = 0;
    // Due again that many days after the last day asked: 0 after a miss (the next practice, the
    // same day too), 1 after a slow answer or a first fluent day, then growing.
    std::int32_t intervalDays = 0;
    Day due;
    std::optional<Day> knownSince; // for a known fact: the day it became known this time

    bool DueOn(Day today) const { return asked > 0 && due <= today; }
};

// Each fact of the set, in the set's order, as the runs say on `today`: runs made after it, and runs
// that do not count (unreadable, being written), are left out, as are the facts outside the set.
std::vector<FactProgress> FluencyOf(
    const std::vector<const RunRecord*>& runs, const std::vector<Fact>& set, std::int32_t fluencySeconds, Day today);

// The known facts of the set as a share from 0 to 100, rounded half up; 0 for an empty set.
std::int32_t FluencyScore(const std::vector<FactProgress>& facts);

// The score at the end of each of the last `weeks` weeks (Monday to Sunday), oldest first; the
// current week's as of `today`. `change` is the difference from the week before it.
struct WeekScore {
    Day monday;
    std::int32_t score = 0;
    std::int32_t change = 0;
};
std::vector<WeekScore> ScoreByWeek(const std::vector<const RunRecord*>& runs, const std::vector<Fact>& set,
    std::int32_t fluencySeconds, Day today, std::int32_t weeks);

// A class over one set: for each fact of the set, in its order, how many of the pupils given know
// it, are learning it and were never asked it. Every pupil's progress is over the same set.
struct ClassFactFluency {
    Fact fact;
    std::int32_t known = 0;
    std::int32_t learning = 0;
    std::int32_t notYet = 0;
};
std::vector<ClassFactFluency> ClassFluency(const std::vector<std::vector<FactProgress>>& pupils);
