// The practice chosen from the records: its count, never a fact twice in a row, the facts due before
// new ones, the easy new facts before the hard ones, and the same from a pupil's folder.
#include "engine/records/Practice.h"

#include "engine/base/FileIo.h"
#include "engine/formats/DrillFile.h"
#include "engine/formats/ResultsFile.h"
#include "tests/engine/records/PracticeFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace {

PracticeSetup SetupOf(const std::vector<Fact>& facts, std::int32_t count)
{
    PracticeSetup setup;
    setup.facts = facts;
    setup.count = count;
    return setup;
}

std::string Reasons(const std::vector<PracticeItem>& items)
{
    std::string text;
    for (const PracticeItem& item : items)
        text += "MSLRNP"[static_cast<int>(item.reason)];
    return text;
}

std::size_t CountOf(const std::vector<PracticeItem>& items, PracticeReason reason)
{
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [reason](const PracticeItem& i) { return i.reason == reason; }));
}

void ExpectNoFactTwiceInARow(const std::vector<PracticeItem>& items)
{
    for (std::size_t i = 1; i < items.size(); ++i)
        EXPECT_NE(items[i].fact, items[i - 1].fact) << "at " << i << ": " << FactText(items[i].fact);
}

// A day's rows for each fact: "○ 1.0" quick, "○ 8.0" slow, "× 5.0" missed.
std::vector<std::string> Rows(const std::vector<Fact>& facts, const char* how)
{
    std::vector<std::string> rows;
    for (const Fact& f : facts)
        rows.push_back(FactText(f) + " " + how);
    return rows;
}

template <class T> std::vector<T> Slice(const std::vector<T>& items, std::size_t from, std::size_t to)
{
    return { items.begin() + static_cast<std::ptrdiff_t>(from), items.begin() + static_cast<std::ptrdiff_t>(to) };
}

TEST(PracticeTest, ExactlyAsManyAsSetAndNeverTheSameFactTwiceInARow)
{
    // Sets of 1 to 30 facts, practices of 1 to 45 problems, over an empty history and over one with
    // facts missed, slow, fluent and known: the practice is always full, and a fact never follows
    // itself but in a set of one.
    const std::vector<Fact> all = DefaultPracticeFacts();
    for (std::size_t size = 1; size <= 30; ++size) {
        const std::vector<Fact> set = Slice(all, 40, 40 + size);
        History history({ { 3, Rows(Slice(set, 0, size / 2), "○ 1.0") }, { 2, Rows(Slice(set, 0, size / 2), "○ 1.0") },
            { 1, Rows(Slice(set, size / 4, size / 2 + 1), "× 5.0") },
            { 1, Rows(Slice(set, size / 2, size), "○ 8.0") } });
        for (const History* h : { static_cast<const History*>(&history), static_cast<const History*>(nullptr) }) {
            for (std::int32_t count = 1; count <= 45; ++count) {
                SCOPED_TRACE(std::to_string(size) + " facts, " + std::to_string(count) + " problems"
                    + (h != nullptr ? ", with a history" : ""));
                const auto runs = h != nullptr ? h->Runs() : std::vector<const RunRecord*> {};
                const Practice practice = MakePractice(runs, SetupOf(set, count), kToday);
                ASSERT_EQ(practice.items.size(), static_cast<std::size_t>(count));
                if (size > 1)
                    ExpectNoFactTwiceInARow(practice.items);
                std::map<Fact, int> times;
                for (const PracticeItem& item : practice.items)
                    ++times[item.fact];
                // Each fact of the set once before any comes round again.
                EXPECT_EQ(times.size(), std::min<std::size_t>(size, static_cast<std::size_t>(count)));
                for (const auto& [fact, n] : times)
                    EXPECT_LE(n, (count + static_cast<int>(size) - 1) / static_cast<int>(size)) << FactText(fact);
            }
        }
    }
}

TEST(PracticeTest, FactsDueComeBeforeNewOnes)
{
    const std::vector<Fact> all = DefaultPracticeFacts();
    const std::vector<Fact> missed = Slice(all, 60, 85); // 25 facts missed yesterday
    const History history({ { 1, Rows(missed, "× 5.0") } });
    const Practice practice = MakePractice(history.Runs(), SetupOf(all, 20), kToday);
    EXPECT_EQ(Reasons(practice.items), std::string(20, 'M'));
    for (const PracticeItem& item : practice.items)
        EXPECT_NE(std::find(missed.begin(), missed.end(), item.fact), missed.end()) << FactText(item.fact);
}

TEST(PracticeTest, MissedBeforeSlowBeforeTheOthersDueThenKnownDueThenAFewNew)
{
    const std::vector<Fact> all = DefaultPracticeFacts();
    const std::vector<Fact> missed = Slice(all, 100, 103);
    const std::vector<Fact> slow = Slice(all, 103, 106);
    const std::vector<Fact> once = Slice(all, 106, 109); // fluent yesterday for the first time: due today
    const std::vector<Fact> known = Slice(all, 109, 112); // fluent four days ago and the day after: due today
    const std::vector<Fact> later = Slice(all, 112, 115); // known, and not due for days
    const History history({ { 4, Rows(known, "○ 1.0") }, { 3, Rows(known, "○ 1.0") }, { 20, Rows(later, "○ 1.0") },
        { 19, Rows(later, "○ 1.0") }, { 16, Rows(later, "○ 1.0") }, { 11, Rows(later, "○ 1.0") },
        { 1, Rows(missed, "× 5.0") }, { 1, Rows(slow, "○ 8.0") }, { 1, Rows(once, "○ 1.0") } });
    struct Case {
        std::int32_t count;
        const char* reasons; // as taken, before they are interleaved: M missed, S slow, L learning, R review, N new
    };
    // Six facts in work (missed or slow) leave room for two new ones; the known facts not due come
    // only once the new facts allowed are in.
    const Case kCases[] = { { 3, "MMM" }, { 6, "MMMSSS" }, { 9, "MMMSSSLLL" }, { 12, "MMMSSSLLLRRR" },
        { 14, "MMMSSSLLLRRRNN" }, { 17, "MMMSSSLLLRRRNNRRR" }, { 20, "MMMSSSLLLRRRNNRRRNNN" } };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.count);
        const Practice practice = MakePractice(history.Runs(), SetupOf(all, c.count), kToday);
        std::string taken = Reasons(practice.items);
        std::string expected = c.reasons;
        std::sort(taken.begin(), taken.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(taken, expected);
        const auto has = [&](const std::vector<Fact>& facts, std::size_t n) {
            std::size_t found = 0;
            for (const PracticeItem& item : practice.items)
                found += std::count(facts.begin(), facts.end(), item.fact);
            EXPECT_EQ(found, n);
        };
        const std::string r = c.reasons;
        has(missed, std::count(r.begin(), r.end(), 'M'));
        has(slow, std::count(r.begin(), r.end(), 'S'));
        has(once, std::count(r.begin(), r.end(), 'L'));
        has(known, std::min<std::size_t>(3, std::count(r.begin(), r.end(), 'R')));
        has(later, std::count(r.begin(), r.end(), 'R') > 3 ? std::count(r.begin(), r.end(), 'R') - 3 : 0);
    }
}

TEST(PracticeTest, EasyNewFactsBeforeHardOnes)
{
    // The set in an order of its own: the practice goes by ease, not by the file.
    std::vector<Fact> set = DefaultPracticeFacts();
    std::mt19937 random(7);
    std::shuffle(set.begin(), set.end(), random);
    std::vector<Fact> byEase = set;
    std::stable_sort(
        byEase.begin(), byEase.end(), [](const Fact& a, const Fact& b) { return EaseRank(a) < EaseRank(b); });

    // A first practice is all new, the easiest twenty in their order.
    const Practice first = MakePractice({}, SetupOf(set, 20), kToday);
    EXPECT_EQ(Reasons(first.items), std::string(20, 'N'));
    const std::vector<Fact> firstFacts = PracticeFacts(first);
    EXPECT_EQ(firstFacts, Slice(byEase, 0, 20));
    EXPECT_EQ(firstFacts.front(), F("0+0"));
    for (const char* hard : { "7+3", "10-6", "3+7" })
        EXPECT_EQ(std::count(firstFacts.begin(), firstFacts.end(), F(hard)), 0) << hard;

    // With others to practise, a few new ones: the easiest not asked yet, easy before hard.
    const History history({ { 1, Rows(Slice(byEase, 0, 2), "× 5.0") } });
    const Practice next = MakePractice(history.Runs(), SetupOf(set, 6), kToday);
    std::vector<Fact> fresh;
    for (const PracticeItem& item : next.items) {
        if (item.reason == PracticeReason::New)
            fresh.push_back(item.fact);
    }
    EXPECT_EQ(fresh.size(), static_cast<std::size_t>(kNewAtOnce));
    EXPECT_EQ(fresh, Slice(byEase, 2, 2 + fresh.size()));
}

struct EaseCase {
    const char* easier;
    const char* harder;
};
const EaseCase kEase[] = {
    { "0+0", "0+1" }, // both with 0: the smaller sum first
    { "9+0", "1+1" }, // with 0 before with 1
    { "5-0", "2-1" }, // a difference with 0, and a-a, are as easy as a sum with 0
    { "3-3", "2+1" },
    { "4+1", "5-1" }, // a sum before a difference of the same size
    { "9+1", "2+2" }, // with 1 before doubles
    { "5+5", "2+3" }, // doubles before with 2
    { "10-5", "2+3" }, // halves as doubles
    { "2+6", "3+4" }, // with 2 before near doubles
    { "4+5", "7+3" }, // near doubles before the rest
    { "6+3", "7+3" },
    { "7+3", "10-6" },
};

TEST(PracticeTest, EaseOrder)
{
    for (const EaseCase& c : kEase) {
        SCOPED_TRACE(std::string(c.easier) + " before " + c.harder);
        EXPECT_LT(EaseRank(F(c.easier)), EaseRank(F(c.harder)));
    }
}

TEST(PracticeTest, SetSmallerThanThePracticeComesRoundAgain)
{
    const std::vector<Fact> set = Facts({ "7+3", "10-6", "3+7" });
    const History history({ { 1, { "7+3 × 5.0" } } });
    const Practice practice = MakePractice(history.Runs(), SetupOf(set, 10), kToday);
    EXPECT_EQ(practice.items.size(), 10u);
    ExpectNoFactTwiceInARow(practice.items);
    EXPECT_EQ(CountOf(practice.items, PracticeReason::Repeat), 7u);
    // Each fact once before any comes round again, the one missed among them.
    const std::vector<Fact> round = Slice(PracticeFacts(practice), 0, 3);
    for (const Fact& f : set)
        EXPECT_EQ(std::count(round.begin(), round.end(), f), 1) << FactText(f);
    EXPECT_EQ(CountOf(Slice(practice.items, 0, 3), PracticeReason::Missed), 1u);

    const Practice single = MakePractice({}, SetupOf(Facts({ "1+1" }), 3), kToday);
    EXPECT_EQ(PracticeFacts(single), Facts({ "1+1", "1+1", "1+1" }));
}

TEST(PracticeTest, KindsAreInterleaved)
{
    const std::vector<Fact> all = DefaultPracticeFacts();
    const History history({ { 1, Rows(Slice(all, 100, 110), "× 5.0") } });
    const Practice practice = MakePractice(history.Runs(), SetupOf(all, 14), kToday);
    // Ten missed and four new: the new facts spread among them, not all at the end.
    EXPECT_EQ(Reasons(practice.items), "MNMMMNMMNMMMNM");
}

TEST(PracticeTest, FromAPupilsFolderAsFromItsRuns)
{
    TempDir dir;
    const std::vector<Fact> set = Facts({ "1+1", "2+2", "3+3", "7+3", "10-6" });
    const LocalDateTime yesterday { 2024, 3, 14, 9, 0, 0 };
    WriteResultsFile(dir.Path(), yesterday,
        { { "1", "7+3", "10", std::string(kMissedMark), "5.0" },
            { "2", "1+1", "2", std::string(kFirstTryMark), "1.0" } });
    WriteBytes(dir.File("kekka20240313090000.csv"), "not a results file");
    const Practice practice = PracticeOfFolder(dir.Path(), SetupOf(set, 6), kToday);
    const RunRecord run = RunAt(yesterday, { "7+3 × 5.0", "1+1 ○ 1.0" });
    EXPECT_EQ(practice.items, MakePractice({ &run }, SetupOf(set, 6), kToday).items);
    EXPECT_NE(
        std::find(practice.items.begin(), practice.items.end(), PracticeItem { F("7+3"), PracticeReason::Missed }),
        practice.items.end());
    EXPECT_EQ(PracticeText(practice), "6 問（まちがい 1、練習中 1、初めて 3、くり返し 1）");

    RecordsCache cache;
    EXPECT_EQ(PracticeOfFolder(dir.Path(), SetupOf(set, 6), kToday, &cache).items, practice.items);
    EXPECT_EQ(PracticeOfFolder(dir.Path(), SetupOf(set, 6), kToday, &cache).items, practice.items);

    EXPECT_THROW(PracticeOfFolder(dir.File("no-such-folder"), SetupOf(set, 6), kToday), IoError);
    EXPECT_THROW(PracticeOfFolder(dir.File("kekka20240313090000.csv"), SetupOf(set, 6), kToday), IoError);
}

} // namespace
