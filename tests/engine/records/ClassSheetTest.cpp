// The class at a glance: a pupil's row of figures over a period, the rows taken again where the runs
// are the same, and the facts the pupils chosen together missed or were slow on.
#include "engine/records/ClassSheet.h"

#include "engine/records/Figures.h"
#include "engine/records/Period.h"
#include "tests/engine/records/ResultsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<RunPtr> Shared(std::vector<RunRecord> runs)
{
    std::sort(runs.begin(), runs.end(),
        [](const RunRecord& a, const RunRecord& b) { return ResultsStamp(a.when) > ResultsStamp(b.when); });
    std::vector<RunPtr> shared;
    for (RunRecord& run : runs)
        shared.push_back(std::make_shared<const RunRecord>(std::move(run)));
    return shared;
}

RunRecord Broken(const LocalDateTime& when, bool beingWritten)
{
    RunRecord run;
    run.when = when;
    run.error = "2 行目の途中で切れています";
    run.beingWritten = beingWritten;
    return run;
}

// A pupil's row over this week: runs and problems, the last run, first-try percent and its trend,
// the median, the facts missed most; what lies outside the week or cannot be counted is in none.
TEST(ClassSheetTest, APupilsRowOverAPeriod)
{
    const std::vector<RunPtr> runs = Shared({
        RunAt({ 2024, 3, 8, 9, 0, 0 }, { "9+9 × 1.0", "9+9 × 1.0", "9+9 × 1.0" }), // the week before
        RunAt({ 2024, 3, 11, 0, 0, 0 }, { "7+5 × 2.0", "13-9 × 3.0", "8+6 × 1.0", "1+1 ○ 1.0" }),
        RunAt({ 2024, 3, 12, 9, 0, 0 }, { "7+5 × 2.0", "13-9 × 1.0", "8+6 × 2.0" }),
        RunAt({ 2024, 3, 13, 9, 0, 0 }, { "13-9 × 1.0", "2+2 × 1.0", "1+1 ○ 1.0", "3+3 ○ 1.0" }),
        RunAt({ 2024, 3, 13, 9, 30, 0 }, {}), // stopped before the first answer
        RunAt({ 2024, 3, 14, 9, 0, 0 }, { "1+1 ○ 1.0", "2+2 ○ 4.0", "3+3 ○ 1.0", "4+4 ○ 1.0" }),
        Broken({ 2024, 3, 14, 10, 0, 0 }, false), Broken({ 2024, 3, 15, 10, 0, 0 }, true),
        RunAt({ 2024, 3, 18, 0, 0, 0 }, { "9+9 × 1.0" }), // the week after
    });
    const PupilFigures week = FiguresOf(runs, PeriodOf(PeriodKind::ThisWeek, { 2024, 3, 13, 10, 0, 0 }));
    EXPECT_EQ(week.runs, 4) << "a run stopped before its first answer is no run of the figures";
    EXPECT_EQ(week.unanswered, 1);
    EXPECT_EQ(week.unreadable, 1);
    EXPECT_EQ(week.beingWritten, 1);
    EXPECT_EQ(week.summary.answered, 15);
    EXPECT_EQ(PercentText(week.summary), "47%");
    EXPECT_EQ(MedianText(week.summary, "."), "1.0");
    ASSERT_TRUE(week.lastRun.has_value());
    EXPECT_EQ(ResultsStamp(*week.lastRun), "20240315100000") << "the file being written is a run all the same";
    // Earlier half: 1 of 7 at the first try; later half: 6 of 8 (the run without answers in neither).
    EXPECT_EQ(week.trendPoints, 61);
    EXPECT_EQ(TrendText(week.trendPoints), "↑ +61");
    EXPECT_EQ(MostMissedText(week), "13-9 7+5 8+6");
    EXPECT_EQ(week.mostMissed[0].second, 3);
    EXPECT_EQ(week.facts.at({ '+', 2, 2 }).state, AnswerState::Missed);

    // A range in the past: the last run is the last one by its end.
    const PupilFigures before = FiguresOf(runs, PeriodOf(PeriodKind::Range, {}, { 2024, 3, 1 }, { 2024, 3, 10 }));
    EXPECT_EQ(before.runs, 1);
    EXPECT_EQ(ResultsStamp(before.lastRun.value()), "20240308090000");
    EXPECT_EQ(MostMissedText(before), "9+9");
    EXPECT_EQ(TrendText(before.trendPoints), "-");

    const PupilFigures none = FiguresOf(runs, PeriodOf(PeriodKind::Range, {}, { 2024, 1, 1 }, { 2024, 1, 31 }));
    EXPECT_EQ(none.runs, 0);
    EXPECT_EQ(PercentText(none.summary), "-");
    EXPECT_FALSE(none.lastRun.has_value());
    EXPECT_EQ(MostMissedText(none), "");
    EXPECT_EQ(FiguresOf({}, {}).runs, 0);
}

// After a read again, a row is figured again only where its pupil's runs changed, and for another
// period every row is.
TEST(ClassSheetTest, ASheetTakesTheRowsOfPupilsWhoseRunsAreTheSame)
{
    const std::vector<RunPtr> a = Shared({ RunAt({ 2024, 3, 11, 9, 0, 0 }, { "1+1 ○ 1.0" }) });
    const std::vector<RunPtr> b = Shared({ RunAt({ 2024, 3, 11, 9, 0, 0 }, { "2+2 ○ 1.0" }) });
    const auto records
        = std::make_shared<const ClassRecords>(ClassRecords { { { "a", true, a }, { "b", true, b } }, "" });
    ClassSheet earlier = SheetOf(records, {}).value();
    // Marked, to tell a row taken again from a row figured again.
    earlier.rows[0].unreadable = 99;
    earlier.rows[1].unreadable = 99;
    std::vector<RunPtr> newer = b;
    newer.insert(newer.begin(), std::make_shared<const RunRecord>(RunAt({ 2024, 3, 12, 9, 0, 0 }, { "3+3 ○ 1.0" })));
    // b has a run more, and a folder not in the list comes under a's name.
    const auto again = std::make_shared<const ClassRecords>(
        ClassRecords { { { "a", true, a }, { "b", true, newer }, { "a", false, a } }, "" });
    const ClassSheet sheet = SheetOf(again, {}, &earlier).value();
    EXPECT_EQ(sheet.rows[0].unreadable, 99);
    EXPECT_EQ(sheet.rows[1].unreadable, 0);
    EXPECT_EQ(sheet.rows[1].runs, 2);
    EXPECT_EQ(sheet.rows[2].unreadable, 0);
    const ClassSheet week = SheetOf(again, PeriodOf(PeriodKind::ThisWeek, { 2024, 3, 13, 10, 0, 0 }), &earlier).value();
    EXPECT_EQ(week.rows[0].unreadable, 0);
    EXPECT_FALSE(SheetOf(again, {}, nullptr, [](std::size_t, std::size_t) { return false; }).has_value());
}

struct TrendCase {
    const char* name;
    std::vector<std::string> runs; // oldest first, an answer a letter: o at the first try, x after a wrong press
    const char* text;
};

const TrendCase kTrends[] = {
    { "no runs", {}, "-" },
    { "one run", { "o" }, "-" },
    { "better", { "xo", "oo" }, "↑ +50" },
    { "worse, the middle run left out", { "o", "xxx", "xo" }, "↓ -50" },
    { "a run without answers is in no half", { "x", "", "o" }, "↑ +100" },
    { "the answers of a half taken together", { "ox", "oooo", "o", "o" }, "↑ +17" },
    { "steady", { "oooox", "oooooooooooooooooooooxxxx" }, "→ +4" },
    { "the same", { "o", "o" }, "→ 0" },
};

TEST(ClassSheetTest, TheTrendIsTheLaterHalfAgainstTheEarlier)
{
    for (const TrendCase& c : kTrends) {
        SCOPED_TRACE(c.name);
        std::vector<RunRecord> runs;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            std::vector<std::string> rows;
            for (const char answer : c.runs[i])
                rows.push_back(answer == 'o' ? "1+1 ○ 1.0" : "1+1 × 1.0");
            runs.push_back(RunAt({ 2024, 3, 1 + static_cast<int>(i), 9, 0, 0 }, rows));
        }
        EXPECT_EQ(TrendText(FiguresOf(Shared(runs), {}).trendPoints), c.text);
    }
    // Around the steady band.
    for (const auto& [points, text] :
        std::vector<std::pair<int, const char*>> { { 5, "↑ +5" }, { 4, "→ +4" }, { -4, "→ -4" }, { -5, "↓ -5" } })
        EXPECT_EQ(TrendText(points), text);
}

// Each pupil is slow against their own median: 7+5 in 9.0 s is slow for 鈴木, who answers in 1.0 s,
// and not for 高橋, who takes 8.0 s over most.
TEST(ClassSheetTest, TheClassGridCountsThePupilsWhoMissedOrWereSlow)
{
    const std::vector<RunPtr> sato = Shared({ RunAt({ 2024, 3, 11, 9, 0, 0 }, { "7+5 × 2.0", "3+4 ○ 1.0" }),
        RunAt({ 2024, 3, 12, 9, 0, 0 }, { "7+5 ○ 2.0" }) });
    const std::vector<RunPtr> suzuki
        = Shared({ RunAt({ 2024, 3, 11, 9, 0, 0 }, { "7+5 ○ 9.0", "3+4 × 1.0", "1+1 ○ 1.0", "2+2 ○ 1.0" }) });
    const std::vector<RunPtr> takahashi
        = Shared({ RunAt({ 2024, 3, 11, 9, 0, 0 }, { "7+5 ○ 9.0", "2+2 ○ 8.0", "1+1 ○ 8.0" }) });
    const std::string names[] = { "佐藤", "鈴木", "高橋" };
    const PupilFigures figures[] = { FiguresOf(sato, {}), FiguresOf(suzuki, {}), FiguresOf(takahashi, {}) };
    const auto cells
        = ClassFactCells({ { &names[0], &figures[0] }, { &names[1], &figures[1] }, { &names[2], &figures[2] } });
    const ClassFactCell& sevenFive = cells.at({ '+', 7, 5 });
    EXPECT_EQ(sevenFive.asked, 3);
    EXPECT_EQ(sevenFive.Count(), 2);
    EXPECT_EQ(sevenFive.missed, std::vector<std::string> { "佐藤" });
    EXPECT_EQ(sevenFive.slow, std::vector<std::string> { "鈴木" });
    EXPECT_EQ(cells.at({ '+', 3, 4 }).asked, 2);
    EXPECT_EQ(cells.at({ '+', 3, 4 }).missed, std::vector<std::string> { "鈴木" });
    EXPECT_EQ(cells.at({ '+', 1, 1 }).Count(), 0);
    EXPECT_EQ(cells.count({ '-', 7, 5 }), 0u);
    // 高橋 chosen alone: the grid is his alone.
    EXPECT_EQ(ClassFactCells({ { &names[2], &figures[2] } }).at({ '+', 7, 5 }).Count(), 0);

    // The class's drill: most pupils first, then more of them wrong, then the facts' order.
    EXPECT_EQ(ClassPractiseFacts(cells), (std::vector<Fact> { { '+', 7, 5 }, { '+', 3, 4 } }));
}

TEST(ClassSheetTest, TheClassDrillTakesTheFactsMostPupilsMissed)
{
    std::map<Fact, ClassFactCell> cells;
    for (int n = 0; n < 30; ++n) {
        ClassFactCell& cell = cells[{ n % 2 == 0 ? '+' : '-', n, 1 }];
        cell.asked = 30;
        cell.missed.assign(static_cast<std::size_t>(n % 7), "x");
        cell.slow.assign(static_cast<std::size_t>(n % 3), "y");
    }
    const std::vector<Fact> drill = ClassPractiseFacts(cells);
    ASSERT_EQ(drill.size(), kClassDrillFacts);
    for (std::size_t i = 1; i < drill.size(); ++i) {
        const ClassFactCell& before = cells.at(drill[i - 1]);
        const ClassFactCell& after = cells.at(drill[i]);
        EXPECT_TRUE(std::pair(before.Count(), before.missed.size()) >= std::pair(after.Count(), after.missed.size()));
        if (before.Count() == after.Count() && before.missed.size() == after.missed.size()) {
            EXPECT_LT(drill[i - 1], drill[i]);
        }
    }
    // Nothing left out that more pupils missed than one taken.
    const int least = cells.at(drill.back()).Count();
    for (const auto& [fact, cell] : cells) {
        if (cell.Count() > least) {
            EXPECT_NE(std::find(drill.begin(), drill.end(), fact), drill.end());
        }
    }
    EXPECT_TRUE(ClassPractiseFacts({}).empty());
}

} // namespace
