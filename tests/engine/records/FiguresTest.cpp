// What a set of runs comes to: the figures, how each answer went, the fact grid, the facts to practise.
#include "engine/records/Figures.h"
#include "tests/engine/records/ResultsFixture.h"

#include <gtest/gtest.h>

namespace {

// A run of the given answers on a day of March 2024: "3+4 ○ 2.5".
RunRecord RunOf(int day, const std::vector<std::string>& rows) { return RunAt({ 2024, 3, day, 9, 0, 0 }, rows); }

struct SummaryCase {
    const char* name;
    std::vector<std::string> rows;
    std::int32_t answered, firstTry;
    const char* percent;
    const char* median;
    const char* total;
};

const SummaryCase kSummaries[] = {
    { "no answers", {}, 0, 0, "-", "-", "0.0" },
    { "one answer", { "3+4 ○ 2.5" }, 1, 1, "100%", "2.5", "2.5" },
    { "odd count: the middle time", { "1+1 ○ 3.0", "2+2 × 1.0", "3+3 ○ 2.0" }, 3, 2, "67%", "2.0", "6.0" },
    { "even count: the mean of the two middle times", { "1+1 ○ 1.0", "2+2 ○ 2.5", "3+3 ○ 9.0", "4+4 × 0.5" }, 4, 3,
        "75%", "1.8", "13.0" },
    { "even count, whole tenths", { "1+1 × 1.0", "2+2 × 1.2" }, 2, 0, "0%", "1.1", "2.2" },
    { "a half percent rounds up",
        { "1+1 ○ 1.0", "1+2 ○ 1.0", "1+3 ○ 1.0", "1+4 ○ 1.0", "1+5 ○ 1.0", "1+6 ○ 1.0", "1+7 ○ 1.0", "1+8 × 1.0" }, 8,
        7, "88%", "1.0", "8.0" },
};

TEST(FiguresTest, PercentMedianAndTotal)
{
    for (const SummaryCase& c : kSummaries) {
        SCOPED_TRACE(c.name);
        const RunRecord run = RunOf(1, c.rows);
        const RunSummary s = Summarise({ &run });
        EXPECT_EQ(s.answered, c.answered);
        EXPECT_EQ(s.firstTry, c.firstTry);
        EXPECT_EQ(PercentText(s), c.percent);
        EXPECT_EQ(MedianText(s, "."), c.median);
        EXPECT_EQ(TotalText(s, ","), std::string(c.total).replace(std::string(c.total).find('.'), 1, ","));
    }
    // Over several runs the figures take every answer of them.
    const RunRecord a = RunOf(1, { "1+1 ○ 1.0", "2+2 × 3.0" });
    const RunRecord b = RunOf(2, { "3+3 ○ 2.0" });
    const RunSummary both = Summarise({ &a, &b });
    EXPECT_EQ(both.answered, 3);
    EXPECT_EQ(MedianText(both, "."), "2.0");
}

TEST(FiguresTest, SlowIsMoreThanTwiceTheMedianAndMissedIsAWrongPress)
{
    // Median 2.0 s: twice it is 4.0 s, which is not slow yet.
    const RunRecord run
        = RunOf(1, { "1+1 ○ 1.0", "2+2 ○ 2.0", "3+3 ○ 4.0", "4+4 ○ 4.1", "5+5 × 0.5", "1+2 × 9.0", "1+3 ○ 2.0" });
    const RunSummary s = Summarise({ &run });
    ASSERT_EQ(MedianText(s, "."), "2.0");
    std::string states;
    for (const RecordedAnswer& a : run.answers)
        states += "FSM"[static_cast<int>(StateOf(a, s.medianTenthsX2))];
    EXPECT_EQ(states, "FFFSMMF");

    // A fact takes the worst of its answers, with the counts and times for the hover.
    const RunRecord later = RunOf(2, { "1+1 ○ 9.0", "2+2 × 1.0", "3+3 ○ 1.0" });
    const auto cells = FactCells({ &run, &later }, s.medianTenthsX2);
    const FactCell& oneOne = cells.at({ '+', 1, 1 });
    EXPECT_EQ(oneOne.asked, 2);
    EXPECT_EQ(oneOne.slow, 1);
    EXPECT_EQ(oneOne.missed, 0);
    EXPECT_EQ(oneOne.totalTenths, 100);
    EXPECT_EQ(oneOne.longestTenths, 90);
    EXPECT_EQ(oneOne.state, AnswerState::Slow);
    EXPECT_EQ(cells.at({ '+', 2, 2 }).state, AnswerState::Missed);
    EXPECT_EQ(cells.at({ '+', 3, 3 }).state, AnswerState::Fast);
    EXPECT_EQ(cells.count({ '-', 1, 1 }), 0u);

    // Facts past 20 and facts up to it are counted alike, each apart.
    const RunRecord wide = RunOf(3, { "30-25 × 1.0", "20-20 ○ 1.0", "21+0 ○ 1.0", "30-25 ○ 1.0", "0+21 ○ 1.0" });
    std::string seen;
    for (const auto& [fact, cell] : FactCells({ &wide }, 20))
        seen += std::to_string(fact.left) + fact.op + std::to_string(fact.right) + ":" + std::to_string(cell.asked)
            + "FSM"[static_cast<int>(cell.state)] + " ";
    EXPECT_EQ(seen, "0+21:1F 21+0:1F 20-20:1F 30-25:2M ");
}

TEST(FiguresTest, MissedAndSlowProblemsOnceInTheOrderFirstAsked)
{
    const RunRecord older = RunOf(1, { "1+1 ○ 1.0", "2+2 × 1.0", "3+3 ○ 9.0", "9-4 ○ 1.0" });
    const RunRecord newer = RunOf(2, { "9-4 × 1.0", "2+2 × 1.0", "5+5 ○ 1.0", "3+3 ○ 1.0" });
    // The window hands the runs newest first; the drill asks them in the order they came up.
    EXPECT_EQ(PractiseFacts({ &newer, &older }), (std::vector<Fact> { { '+', 2, 2 }, { '+', 3, 3 }, { '-', 9, 4 } }));
    EXPECT_EQ(PractiseFacts({ &newer }), (std::vector<Fact> { { '-', 9, 4 }, { '+', 2, 2 } }));
    EXPECT_TRUE(PractiseFacts({}).empty());
}

} // namespace
