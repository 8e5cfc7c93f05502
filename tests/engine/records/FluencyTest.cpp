// What the records say of each fact: its stage, the day it became known, and when it is due again,
// on fixture histories; the score, its weeks, and a class.
#include "engine/records/Fluency.h"

#include "tests/engine/records/PracticeFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One answer row held against a fluency time in whole seconds, while the row's own time carries
// tenths.
struct RecallCase {
    const char* row;
    std::int32_t fluency;
    Recall recall;
};

const RecallCase kRecalls[] = {
    { "5+2 ○ 0.0", 6, Recall::Quick },
    { "5+2 ○ 3.0", 6, Recall::Quick }, // half the fluency time
    { "5+2 ○ 3.1", 6, Recall::Fluent },
    { "5+2 ○ 6.0", 6, Recall::Fluent }, // the fluency time itself
    { "5+2 ○ 6.1", 6, Recall::Slow },
    { "5+2 × 1.0", 6, Recall::Missed }, // fast, but after a wrong press
    { "5+2 ○ 1.5", 3, Recall::Quick },
    { "5+2 ○ 1.6", 3, Recall::Fluent },
    { "5+2 ○ 3.1", 3, Recall::Slow },
    { "5+2 ○ 11.9", 12, Recall::Fluent },
    { "5+2 ○ 12.1", 12, Recall::Slow },
};

TEST(FluencyTest, AnAnswerAgainstTheFluencyTime)
{
    for (const RecallCase& c : kRecalls) {
        SCOPED_TRACE(std::string(c.row) + " against " + std::to_string(c.fluency));
        const RunRecord run = RunAt({ 2024, 3, 1, 9, 0, 0 }, { c.row });
        EXPECT_EQ(RecallOf(run.answers.at(0), c.fluency), c.recall);
    }
}

// A pupil's days of practice and what one fact must come to as of today. The days are given as
// distances from today, so the expected due day and known day are distances too.
struct HistoryCase {
    const char* name;
    // The number of each run is how many days before today it took place; a negative one lies
    // after today.
    std::vector<DayRun> days;
    std::int32_t fluency;
    const char* fact;
    FactStage stage;
    // Counts answers, not days: 4+1 answered twice on one day gives 2.
    std::int32_t asked;
    // How the last day asked counts as a whole. 3+3 answered fluently and then missed on the same
    // day gives Missed.
    Recall lastDay;
    // Days from the last day asked to the day the fact is due, so dueIn is this less the days gone
    // by since: 2+2 was last asked 16 days ago with an interval of 25, which leaves 9.
    std::int32_t interval;
    std::int32_t dueIn; // days from today; negative: overdue
    // Counted from the day that completed the proof, not from the first fluent one: 2+2 was fluent
    // 35 and 34 days ago and is known since 34. Empty while the fact is not known, even if it once
    // was.
    std::optional<std::int32_t> knownDaysAgo;
};

// A fact is known after fluent answers on two asked days with no slow or missed day between; the
// days need not be adjacent in the calendar. For 8-4, days 10 and 9 make it known, the miss on day
// 5 undoes that, day 2 alone leaves it learning, and day 1 makes it known again as of that day. A
// miss puts the interval at 0, a slow day at 1, and it stops growing at 28.
const HistoryCase kHistories[] = {
    { "a fact missed yesterday: due at once", { { 1, { "7+3 × 8.0" } } }, 6, "7+3", FactStage::Learning, 1,
        Recall::Missed, 0, -1, std::nullopt },
    { "a fact known for a month: its spacing grew with each day, early reviews less",
        { { 35, { "2+2 ○ 1.5" } }, { 34, { "2+2 ○ 1.5" } }, { 31, { "2+2 ○ 1.5" } }, { 26, { "2+2 ○ 1.5" } },
            { 16, { "2+2 ○ 1.5" } } },
        6, "2+2", FactStage::Known, 5, Recall::Quick, 25, 9, 34 },
    { "a fact only ever slow: never known, due every day",
        { { 5, { "6+3 ○ 9.5" } }, { 3, { "6+3 ○ 9.5" } }, { 1, { "6+3 ○ 9.5" } } }, 6, "6+3", FactStage::Learning, 3,
        Recall::Slow, 1, 0, std::nullopt },
    { "the same answers against 12 seconds: fluent, not quick, so the spacing grows slower",
        { { 5, { "6+3 ○ 9.5" } }, { 3, { "6+3 ○ 9.5" } }, { 1, { "6+3 ○ 9.5" } } }, 12, "6+3", FactStage::Known, 3,
        Recall::Fluent, 4, 3, 3 },
    { "fluent twice on one day: not yet known", { { 0, { "4+1 ○ 2.0", "9-9 ○ 1.0", "4+1 ○ 2.0" } } }, 6, "4+1",
        FactStage::Learning, 2, Recall::Quick, 1, 1, std::nullopt },
    { "a miss after a fluent answer the same day: the day counts as missed",
        { { 1, { "3+3 ○ 1.0", "1+1 ○ 1.0", "3+3 × 4.0" } } }, 6, "3+3", FactStage::Learning, 2, Recall::Missed, 0, -1,
        std::nullopt },
    { "known, then missed, then fluent once: learning again, its spacing started over",
        { { 10, { "8-4 ○ 2.0" } }, { 9, { "8-4 ○ 2.0" } }, { 5, { "8-4 × 7.0" } }, { 2, { "8-4 ○ 2.0" } } }, 6, "8-4",
        FactStage::Learning, 4, Recall::Quick, 1, -1, std::nullopt },
    { "and fluent on a second day since: known again from that day",
        { { 10, { "8-4 ○ 2.0" } }, { 9, { "8-4 ○ 2.0" } }, { 5, { "8-4 × 7.0" } }, { 2, { "8-4 ○ 2.0" } },
            { 1, { "8-4 ○ 2.0" } } },
        6, "8-4", FactStage::Known, 5, Recall::Quick, 3, 2, 1 },
    { "a slow day between fluent ones breaks the run",
        { { 4, { "5+3 ○ 2.0" } }, { 3, { "5+3 ○ 7.0" } }, { 1, { "5+3 ○ 2.0" } } }, 6, "5+3", FactStage::Learning, 3,
        Recall::Quick, 1, 0, std::nullopt },
    { "answers after today are not yet given",
        { { 3, { "1+1 ○ 1.0" } }, { 2, { "1+1 ○ 1.0" } }, { -2, { "1+1 × 5.0" } } }, 6, "1+1", FactStage::Known, 2,
        Recall::Quick, 3, 1, 2 },
    { "a long holiday proves twice the spacing at most, and the spacing stops at four weeks",
        { { 90, { "0+5 ○ 1.0" } }, { 89, { "0+5 ○ 1.0" } }, { 40, { "0+5 ○ 1.0" } }, { 20, { "0+5 ○ 1.0" } } }, 6,
        "0+5", FactStage::Known, 4, Recall::Quick, 28, 8, 89 },
    { "never asked", { { 1, { "1+1 ○ 1.0" } } }, 6, "9-3", FactStage::NotYet, 0, Recall::Quick, 0, 0, std::nullopt },
};

TEST(FluencyTest, StagesAndDueDaysOfFixtureHistories)
{
    for (const HistoryCase& c : kHistories) {
        SCOPED_TRACE(c.name);
        const History history(c.days);
        const std::vector<FactProgress> facts = FluencyOf(history.Runs(), { F(c.fact) }, c.fluency, kToday);
        ASSERT_EQ(facts.size(), 1u);
        const FactProgress& p = facts[0];
        EXPECT_EQ(p.fact, F(c.fact));
        EXPECT_EQ(p.stage, c.stage);
        EXPECT_EQ(p.asked, c.asked);
        // A fact never asked has no last day and no due day to compare, so the remaining columns
        // of that row are fillers.
        if (p.asked == 0)
            continue;
        EXPECT_EQ(p.lastDay, c.lastDay);
        EXPECT_EQ(p.intervalDays, c.interval);
        EXPECT_EQ(DaysBetween(kToday, p.due), c.dueIn);
        // Overdue counts as due: 8-4 with a dueIn of -1 must still come up today.
        EXPECT_EQ(p.DueOn(kToday), c.dueIn <= 0);
        EXPECT_EQ(p.knownSince.has_value(), c.knownDaysAgo.has_value());
        // EXPECT_EQ lets the test go on after a mismatch, so both sides are checked before either
        // is read.
        if (p.knownSince && c.knownDaysAgo) {
            EXPECT_EQ(DaysBetween(*p.knownSince, kToday), *c.knownDaysAgo);
        }
    }
}

TEST(FluencyTest, HistoryInAnyOrderGivesTheSame)
{
    // The days of the table's "known again" history, shuffled. Taken in the order given, the miss
    // of day 5 would fall after the fluent day 1 and the result would differ.
    History history({ { 1, { "8-4 ○ 2.0" } }, { 5, { "8-4 × 7.0" } }, { 10, { "8-4 ○ 2.0" } }, { 2, { "8-4 ○ 2.0" } },
        { 9, { "8-4 ○ 2.0" } } });
    const FactProgress p = FluencyOf(history.Runs(), { F("8-4") }, 6, kToday).at(0);
    EXPECT_EQ(p.stage, FactStage::Known);
    EXPECT_EQ(DaysBetween(*p.knownSince, kToday), 1);
    EXPECT_EQ(p.missed, 1);
    EXPECT_EQ(p.fluent, 4);
    EXPECT_EQ(p.daysAsked, 5);
}

TEST(FluencyTest, SetChangedUnderAPupilsHistory)
{
    // The history is of an older set; the new one keeps 3+4, adds 9-9 and 10-6 and names 3+4 twice.
    const History history({ { 3, { "3+4 ○ 2.0", "5+5 × 9.0" } }, { 2, { "3+4 ○ 2.0", "5+5 × 9.0", "10-6 ○ 8.0" } } });
    // 3+4 is fluent on both days and so known; 10-6 took 8.0 s against 6 and is slow. The missed
    // 5+5 is outside the set and must not appear. The result follows the set's order, with the
    // repeated 3+4 only at its first place.
    const std::vector<FactProgress> facts
        = FluencyOf(history.Runs(), Facts({ "9-9", "3+4", "10-6", "3+4" }), 6, kToday);
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0].fact, F("9-9"));
    EXPECT_EQ(facts[0].stage, FactStage::NotYet);
    EXPECT_EQ(facts[1].fact, F("3+4"));
    EXPECT_EQ(facts[1].stage, FactStage::Known);
    EXPECT_EQ(facts[2].fact, F("10-6"));
    EXPECT_EQ(facts[2].stage, FactStage::Learning);
    EXPECT_EQ(facts[2].lastDay, Recall::Slow);
    // One known of three; counting the repeated 3+4 would make it two of four, 50.
    EXPECT_EQ(FluencyScore(facts), 33);
}

TEST(FluencyTest, RunsThatDoNotCountAreLeftOut)
{
    // Two fluent days make 3+4 known, and either run of yesterday would undo that if it counted.
    // The unfinished one keeps its answer, so counting it would also raise asked to 3.
    History history({ { 3, { "3+4 ○ 2.0" } }, { 2, { "3+4 ○ 2.0" } }, { 1, { "3+4 × 9.0" } }, { 1, { "3+4 × 9.0" } } });
    history.Records()[2].error = "3 行目の途中で切れています";
    history.Records()[2].answers.clear();
    history.Records()[3].beingWritten = true; // cut short moments ago: its rows are not counted yet
    const FactProgress p = FluencyOf(history.Runs(), { F("3+4") }, 6, kToday).at(0);
    EXPECT_EQ(p.stage, FactStage::Known);
    EXPECT_EQ(p.asked, 2);
}

struct ScoreCase {
    std::int32_t known;
    std::int32_t size;
    std::int32_t score;
};
// An empty set scores 0 rather than dividing by nothing. 1 of 8 is 12.5 and goes up to 13; 131 of
// 132 is 99.2 and stays 99, so 100 here means every fact is known.
const ScoreCase kScores[] = { { 0, 0, 0 }, { 0, 5, 0 }, { 1, 3, 33 }, { 2, 3, 67 }, { 1, 2, 50 }, { 1, 8, 13 },
    { 131, 132, 99 }, { 132, 132, 100 } };

TEST(FluencyTest, ScoreIsTheKnownShareRoundedHalfUp)
{
    for (const ScoreCase& c : kScores) {
        SCOPED_TRACE(std::to_string(c.known) + " of " + std::to_string(c.size));
        std::vector<FactProgress> facts(static_cast<std::size_t>(c.size));
        for (std::int32_t i = 0; i < c.known; ++i)
            facts[static_cast<std::size_t>(i)].stage = FactStage::Known;
        EXPECT_EQ(FluencyScore(facts), c.score);
    }
}

TEST(FluencyTest, ScoreByWeekIsAsOfEachSundayAndTodayForThisWeek)
{
    // Friday 15 March 2024; the weeks start on 26 February, 4 March and 11 March.
    const History history(
        { { 18, { "1+1 ○ 1.0", "2+2 ○ 1.0" } }, { 17, { "1+1 ○ 1.0", "2+2 ○ 1.0" } }, { 10, { "3+3 ○ 1.0" } },
            { 9, { "3+3 ○ 1.0", "2+2 × 3.0" } }, { 0, { "2+2 ○ 1.0", "4+4 ○ 1.0" } }, { 1, { "2+2 ○ 1.0" } } });
    // Four facts, so each one known is worth 25 points.
    const std::vector<Fact> set = Facts({ "1+1", "2+2", "3+3", "4+4" });
    const std::vector<WeekScore> weeks = ScoreByWeek(history.Runs(), set, 6, kToday, 3);
    ASSERT_EQ(weeks.size(), 3u);
    const Day mondays[] = { { 2024, 2, 26 }, { 2024, 3, 4 }, { 2024, 3, 11 } };
    // By Sunday 3 March 1+1 and 2+2 are known. By 10 March 3+3 has joined them but 2+2 was missed
    // on the 6th, so it is two again. By today 2+2 is fluent on the 14th and 15th, which makes
    // three; 4+4 has one day only.
    const std::int32_t scores[] = { 50, 50, 75 };
    // The first change is against the Sunday before the first week listed, when nothing had been
    // asked yet: 50 less 0.
    const std::int32_t changes[] = { 50, 0, 25 };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(weeks[i].monday, mondays[i]);
        EXPECT_EQ(weeks[i].score, scores[i]);
        EXPECT_EQ(weeks[i].change, changes[i]);
    }
}

TEST(FluencyTest, ClassCountsWhoKnowsEachFact)
{
    const std::vector<Fact> set = Facts({ "1+1", "2+2", "3+3" });
    const History taro({ { 2, { "1+1 ○ 1.0", "2+2 × 5.0" } }, { 1, { "1+1 ○ 1.0" } } });
    const History hanako({ { 2, { "1+1 ○ 1.0", "2+2 ○ 1.0" } }, { 1, { "1+1 ○ 1.0", "2+2 ○ 1.0" } } });
    const History jiro({});
    // One progress list for each pupil, all made from the same set, so that a place in one list
    // means the same fact in the others.
    const std::vector<ClassFactFluency> cells = ClassFluency({ FluencyOf(taro.Runs(), set, 6, kToday),
        FluencyOf(hanako.Runs(), set, 6, kToday), FluencyOf(jiro.Runs(), set, 6, kToday) });
    ASSERT_EQ(cells.size(), 3u);
    // Read down the three arrays, each fact adds up to the three pupils: 2+2 is known to one,
    // missed by another and never asked of the third. A pupil without runs still counts, under
    // notYet.
    const std::int32_t known[] = { 2, 1, 0 };
    const std::int32_t learning[] = { 0, 1, 0 };
    const std::int32_t notYet[] = { 1, 1, 3 };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(FactText(set[i]));
        EXPECT_EQ(cells[i].fact, set[i]);
        EXPECT_EQ(cells[i].known, known[i]);
        EXPECT_EQ(cells[i].learning, learning[i]);
        EXPECT_EQ(cells[i].notYet, notYet[i]);
    }
    // The facts come from the pupils' lists, so without pupils there are no cells, not cells of
    // zeros.
    EXPECT_TRUE(ClassFluency({}).empty());
}

} // namespace
