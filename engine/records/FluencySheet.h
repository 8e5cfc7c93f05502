#pragma once

#include "engine/formats/PracticeFile.h"
#include "engine/records/Fluency.h"
#include "engine/records/Period.h"
#include "engine/records/Records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the records say of the pupils' practice, as a teacher reads it: for each pupil, each fact of
// the set (not yet, learning, known since a day) and the fluency score with its change since the
// week before; for several pupils, how many of them know each fact. The records window, the report
// and the workbook show the same figures, so they are figured once, here.

// How many weeks of scores a pupil's own view and page show.
inline constexpr std::int32_t kScoreWeeks = 6;

struct PupilFluency {
    std::vector<FactProgress> facts; // each fact of the set, in its order
    std::int32_t score = 0; // FluencyScore
    std::int32_t change = 0; // since the end of the week before
    std::int32_t Count(FactStage stage) const;
};
// A pupil's runs (any order) as of a day.
PupilFluency FluencyOfPupil(const std::vector<RunPtr>& runs, const PracticeSetup& setup, Day asOf);
// Their score at the end of each of the last `weeks` weeks, oldest first (ScoreByWeek).
std::vector<WeekScore> WeeksOfPupil(
    const std::vector<RunPtr>& runs, const PracticeSetup& setup, Day asOf, std::int32_t weeks = kScoreWeeks);

// The day the records are told as of for a period: its last day, or `today` when the period has no
// end or ends later. A report of last month says what was known at the end of last month.
Day FluencyDay(const Period& period, Day today);

struct FluencySheet {
    PracticeSetup setup;
    Day asOf;
    std::vector<PupilFluency> pupils; // in the order of the runs given
};
// Each pupil's runs (any order), as of a day.
FluencySheet FluencySheetOf(const std::vector<std::vector<RunPtr>>& pupils, const PracticeSetup& setup, Day asOf);
// How many of the pupils chosen (indices into the sheet's pupils) know each fact of the set.
std::vector<ClassFactFluency> ClassFluencyOf(const FluencySheet& sheet, const std::vector<std::size_t>& chosen);

// "30（+5）", "30（-4）", "30（±0）": the score and its change since the week before.
std::string ScoreText(const PupilFluency& pupil);
// "+5", "-4", "±0".
std::string ChangeText(std::int32_t change);
// "覚えた 3、練習中 1、まだ 5": facts by stage.
std::string StagesText(std::int32_t known, std::int32_t learning, std::int32_t notYet);
// "練習する問題 132 問、すらすら 6 秒、3/15 の時点": what the figures are over.
std::string FluencyBasisText(const FluencySheet& sheet);
// "すらすらスコア 30（先週から +5）：覚えた 3、練習中 1、まだ 5（練習する問題 132 問、…）": what a
// pupil's practice comes to, on the screen and on paper alike.
std::string PupilFluencyText(const PupilFluency& pupil, const FluencySheet& sheet);
// "3/9": a day as a teacher reads it beside a fact, the year left out.
std::string ShortDayText(Day day);
// The facts known, the one known latest first (then in the set's order).
std::vector<const FactProgress*> KnownLatestFirst(const PupilFluency& pupil);
// The same by day, latest first, at most `facts` of them: "12/18：7+3　12/17：1+3 2+4", with
// "　ほか N 問" for the rest; "" when none is known.
std::string KnownDaysText(const PupilFluency& pupil, std::size_t facts);
