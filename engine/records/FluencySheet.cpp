/*
 * Works out what pupils' runs say of a practice set, and words the results in Japanese for screen
 * and paper. The figures come from FluencyOf and FluencyScore, run for each pupil as of one day.
 * FluencySheetOf keeps them with the setup and day they were worked out for, so class counts and
 * texts read the sheet and never go back to the runs. The longer texts are built from the shorter
 * ones, so a change to ChangeText or StagesText shows wherever they are used.
 */
#include "engine/records/FluencySheet.h"

#include "engine/records/DeskWords.h"

#include <algorithm>
#include <optional>

namespace {

// The pointers own nothing: the runs given must outlive every use of them.
std::vector<const RunRecord*> Pointers(const std::vector<RunPtr>& runs)
{
    std::vector<const RunRecord*> pointers;
    pointers.reserve(runs.size());
    for (const RunPtr& run : runs)
        pointers.push_back(run.get());
    return pointers;
}

} // namespace

std::int32_t PupilFluency::Count(FactStage stage) const
{
    return static_cast<std::int32_t>(
        std::count_if(facts.begin(), facts.end(), [stage](const FactProgress& p) { return p.stage == stage; }));
}

PupilFluency FluencyOfPupil(const std::vector<RunPtr>& runs, const PracticeSetup& setup, Day asOf)
{
    const std::vector<const RunRecord*> pointers = Pointers(runs);
    PupilFluency pupil;
    pupil.facts = FluencyOf(pointers, setup.facts, setup.fluencySeconds, asOf);
    pupil.score = FluencyScore(pupil.facts);
    // The score as of the last Sunday, as the weeks' scores take it.
    const Day monday = *PeriodOf(PeriodKind::ThisWeek, { asOf.year, asOf.month, asOf.day }).first;
    // The second score is worked out afresh from the same runs, since FluencyOf leaves out those
    // after the day it is given. As of Wednesday 2024/03/13 the Monday is 03/11, so the score is
    // set against that of Sunday 03/10. A score of 30 now and 25 then gives a change of 5.
    pupil.change
        = pupil.score - FluencyScore(FluencyOf(pointers, setup.facts, setup.fluencySeconds, AddDays(monday, -1)));
    return pupil;
}

std::vector<WeekScore> WeeksOfPupil(
    const std::vector<RunPtr>& runs, const PracticeSetup& setup, Day asOf, std::int32_t weeks)
{
    return ScoreByWeek(Pointers(runs), setup.facts, setup.fluencySeconds, asOf, weeks);
}

Day FluencyDay(const Period& period, Day today) { return period.last && *period.last < today ? *period.last : today; }

FluencySheet FluencySheetOf(const std::vector<std::vector<RunPtr>>& pupils, const PracticeSetup& setup, Day asOf)
{
    FluencySheet sheet { setup, asOf, {} };
    sheet.pupils.reserve(pupils.size());
    for (const std::vector<RunPtr>& runs : pupils)
        sheet.pupils.push_back(FluencyOfPupil(runs, setup, asOf));
    return sheet;
}

std::vector<ClassFactFluency> ClassFluencyOf(const FluencySheet& sheet, const std::vector<std::size_t>& chosen)
{
    std::vector<std::vector<FactProgress>> progress;
    progress.reserve(chosen.size());
    // The progress is copied out of the sheet. An index past the sheet's pupils throws
    // std::out_of_range.
    for (const std::size_t i : chosen)
        progress.push_back(sheet.pupils.at(i).facts);
    if (progress.empty()) {
        // Nobody chosen: every fact of the set, known by none.
        std::vector<ClassFactFluency> none;
        // ClassFluency takes its rows from the first pupil, so with no pupil it would return no
        // rows at all. These keep the set's order, with all three counts at 0.
        for (const Fact& fact : sheet.setup.facts)
            none.push_back({ fact });
        return none;
    }
    return ClassFluency(progress);
}

std::string ChangeText(std::int32_t change)
{
    if (change == 0)
        return "±0";
    // std::to_string writes the minus itself, so only a rise needs a sign put before it.
    return (change > 0 ? "+" : "") + std::to_string(change);
}

std::string ScoreText(const PupilFluency& pupil)
{
    return std::to_string(pupil.score) + "（" + ChangeText(pupil.change) + "）";
}

std::string StagesText(std::int32_t known, std::int32_t learning, std::int32_t notYet)
{
    return std::string(kKnownWord) + " " + std::to_string(known) + "、" + kLearningWord + " " + std::to_string(learning)
        + "、" + kNotYetWord + " " + std::to_string(notYet);
}

std::string FluencyBasisText(const FluencySheet& sheet)
{
    return std::string(kPracticeSetWord) + " " + std::to_string(sheet.setup.facts.size()) + " 問、すらすら "
        + std::to_string(sheet.setup.fluencySeconds) + " 秒、" + ShortDayText(sheet.asOf) + " の時点";
}

std::string PupilFluencyText(const PupilFluency& pupil, const FluencySheet& sheet)
{
    return std::string(kScoreWord) + " " + std::to_string(pupil.score) + "（先週から " + ChangeText(pupil.change)
        + "）："
        + StagesText(pupil.Count(FactStage::Known), pupil.Count(FactStage::Learning), pupil.Count(FactStage::NotYet))
        + "（" + FluencyBasisText(sheet) + "）";
}

std::string ShortDayText(Day day) { return std::to_string(day.month) + "/" + std::to_string(day.day); }

std::vector<const FactProgress*> KnownLatestFirst(const PupilFluency& pupil)
{
    // These point into pupil.facts, so the pupil must outlive the result and its facts must not be
    // changed meanwhile.
    std::vector<const FactProgress*> known;
    for (const FactProgress& p : pupil.facts) {
        if (p.stage == FactStage::Known && p.knownSince)
            known.push_back(&p);
    }
    // The sort must be stable to keep the set's order among facts known since the same day.
    std::stable_sort(known.begin(), known.end(),
        [](const FactProgress* a, const FactProgress* b) { return *a->knownSince > *b->knownSince; });
    return known;
}

std::string KnownDaysText(const PupilFluency& pupil, std::size_t facts)
{
    const std::vector<const FactProgress*> known = KnownLatestFirst(pupil);
    std::string text;
    std::optional<Day> day;
    for (std::size_t i = 0; i < known.size() && i < facts; ++i) {
        if (known[i]->knownSince != day) {
            day = known[i]->knownSince;
            text += (text.empty() ? "" : "　") + ShortDayText(*day) + "：";
        } else {
            text += " ";
        }
        text += FactText(known[i]->fact);
    }
    if (known.size() > facts)
        text += "　ほか " + std::to_string(known.size() - facts) + " 問";
    return text;
}
