// What a teacher reads of the pupils' practice: a pupil's facts and score with its change since the
// week before, the day it is told as of, a class's count of who knows what, and a report's fluency
// over all of a pupil's runs, those before the period included.
#include "engine/records/FluencySheet.h"

#include "engine/records/ReportSource.h"
#include "tests/engine/records/PracticeFixture.h"
#include "tests/support/TestPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

std::vector<RunPtr> Shared(const History& history)
{
    std::vector<RunPtr> runs;
    for (const RunRecord* run : history.Runs())
        runs.push_back(std::make_shared<const RunRecord>(*run));
    return runs;
}

PracticeSetup SetOf(const std::vector<std::string>& facts)
{
    PracticeSetup setup;
    setup.facts = Facts(facts);
    return setup;
}

// 1+1 known since last Friday, 2+2 since yesterday, 3+3 missed yesterday, 4+4 never asked.
const History kPupil(
    { { 8, { "1+1 ○ 1.0" } }, { 7, { "1+1 ○ 1.0" } }, { 3, { "2+2 ○ 1.0" } }, { 1, { "2+2 ○ 2.0", "3+3 × 2.0" } } });
const std::vector<std::string> kSet { "1+1", "2+2", "3+3", "4+4" };

TEST(FluencySheetTest, PupilsFactsScoreAndChangeSinceTheWeekBefore)
{
    const PupilFluency now = FluencyOfPupil(Shared(kPupil), SetOf(kSet), kToday);
    ASSERT_EQ(now.facts.size(), 4u);
    EXPECT_EQ(now.facts[0].stage, FactStage::Known);
    EXPECT_EQ(now.facts[2].stage, FactStage::Learning);
    EXPECT_EQ(now.facts[3].stage, FactStage::NotYet);
    EXPECT_EQ(now.Count(FactStage::Known), 2);
    EXPECT_EQ(now.score, 50);
    EXPECT_EQ(now.change, 25) << "last Sunday only 1+1 was known";
    EXPECT_EQ(ScoreText(now), "50（+25）");
    const auto known = KnownLatestFirst(now);
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(FactText(known[0]->fact), "2+2");
    EXPECT_EQ(ShortDayText(*known[0]->knownSince), "3/14");
    EXPECT_EQ(ShortDayText(*known[1]->knownSince), "3/8");
    EXPECT_EQ(KnownDaysText(now, 5), "3/14：2+2　3/8：1+1");
    EXPECT_EQ(KnownDaysText(now, 1), "3/14：2+2　ほか 1 問");
    EXPECT_EQ(KnownDaysText(FluencyOfPupil({}, SetOf(kSet), kToday), 5), "");

    // As of Wednesday 2+2 was asked on one day only: nothing changed since Sunday.
    const PupilFluency wednesday = FluencyOfPupil(Shared(kPupil), SetOf(kSet), AddDays(kToday, -2));
    EXPECT_EQ(ScoreText(wednesday), "25（±0）");
    // Nothing of the set: no score, whatever was asked outside it.
    EXPECT_EQ(ScoreText(FluencyOfPupil(Shared(kPupil), SetOf({ "9-9" }), kToday)), "0（±0）");

    const std::vector<WeekScore> weeks = WeeksOfPupil(Shared(kPupil), SetOf(kSet), kToday, 3);
    ASSERT_EQ(weeks.size(), 3u);
    EXPECT_EQ(weeks[1].score, 25);
    EXPECT_EQ(weeks[1].change, 25);
    EXPECT_EQ(weeks[2].score, 50);
}

TEST(FluencySheetTest, Texts)
{
    const std::pair<std::int32_t, const char*> changes[] = { { 0, "±0" }, { 5, "+5" }, { -4, "-4" }, { 100, "+100" } };
    for (const auto& [change, text] : changes)
        EXPECT_EQ(ChangeText(change), text);
    EXPECT_EQ(ShortDayText({ 2024, 12, 28 }), "12/28");
    // Facts known on the same day stand together, in the set's order.
    const History sameDay({ { 3, { "2+2 ○ 1.0", "1+1 ○ 1.0", "3+3 ○ 1.0" } }, { 2, { "3+3 ○ 1.0" } },
        { 1, { "1+1 ○ 1.0", "2+2 ○ 1.0" } } });
    EXPECT_EQ(KnownDaysText(FluencyOfPupil(Shared(sameDay), SetOf(kSet), kToday), 5), "3/14：1+1 2+2　3/13：3+3");
}

TEST(FluencySheetTest, TheDayTheRecordsAreToldAs)
{
    struct Case {
        const char* name;
        Period period;
        Day day;
    };
    const Case cases[] = {
        { "this month: today", { Day { 2024, 3, 1 }, Day { 2024, 3, 31 } }, kToday },
        { "last month: its last day", { Day { 2024, 2, 1 }, Day { 2024, 2, 29 } }, { 2024, 2, 29 } },
        { "ending today", { Day { 2024, 3, 1 }, kToday }, kToday },
        { "no end", { Day { 2024, 3, 1 }, std::nullopt }, kToday },
        { "everything", {}, kToday },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FluencyDay(c.period, kToday), c.day);
    }
}

TEST(FluencySheetTest, ClassCountsWhoKnowsEachFactAmongThoseChosen)
{
    const History other({ { 2, { "4+4 ○ 1.0", "1+1 × 1.0" } }, { 1, { "4+4 ○ 1.0" } } });
    const FluencySheet sheet = FluencySheetOf({ Shared(kPupil), Shared(other), {} }, SetOf(kSet), kToday);
    ASSERT_EQ(sheet.pupils.size(), 3u);
    EXPECT_EQ(sheet.pupils[1].score, 25);
    EXPECT_EQ(sheet.pupils[2].score, 0) << "a pupil without runs";

    const auto counts = [](const std::vector<ClassFactFluency>& cells) {
        std::string text;
        for (const ClassFactFluency& c : cells)
            text += FactText(c.fact) + ":" + std::to_string(c.known) + "/" + std::to_string(c.learning) + "/"
                + std::to_string(c.notYet) + " ";
        return text;
    };
    EXPECT_EQ(counts(ClassFluencyOf(sheet, { 0, 1, 2 })), "1+1:1/1/1 2+2:1/0/2 3+3:0/1/2 4+4:1/0/2 ");
    EXPECT_EQ(counts(ClassFluencyOf(sheet, { 1 })), "1+1:0/1/0 2+2:0/0/1 3+3:0/0/1 4+4:1/0/0 ");
    EXPECT_EQ(counts(ClassFluencyOf(sheet, {})), "1+1:0/0/0 2+2:0/0/0 3+3:0/0/0 4+4:0/0/0 ");
}

// A report of this week still knows what was learnt before it; without a practice it says nothing
// of one.
TEST(FluencySheetTest, ReportTakesEveryRunOfThePupil)
{
    TempDir dir;
    TestPlatform platform;
    platform.now = { kToday.year, kToday.month, kToday.day, 12, 0, 0 };
    ScopedPlatform scoped { platform };
    for (const RunRecord* run : kPupil.Runs())
        WriteBytes(dir.File("kekka" + ResultsStamp(run->when) + ".csv"), ResultsOf({ "1+1 ○ 1.0" }));
    const Period thisWeek = PeriodOf(PeriodKind::ThisWeek, platform.now);
    const PracticeSetup setup = SetOf({ "1+1", "5+5" });
    const auto source = ReadReportSource(dir.Path(), thisWeek, {}, &setup);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->pupils.size(), 1u);
    EXPECT_EQ(source->pupils[0].runs.size(), 2u) << "the runs of the period";
    ASSERT_NE(source->fluency, nullptr);
    EXPECT_EQ(source->fluency->asOf, kToday);
    ASSERT_EQ(source->fluency->pupils.size(), 1u);
    EXPECT_EQ(ScoreText(source->fluency->pupils[0]), "50（±0）") << "1+1 known since last week";
    EXPECT_EQ(ReadReportSource(dir.Path(), thisWeek)->fluency, nullptr);
}

} // namespace
