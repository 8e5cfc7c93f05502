#include "engine/records/Practice.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <tuple>

namespace {

// The kind of fact a first grader knows first: with 0, with 1, doubles, with 2, near doubles.
std::int32_t EaseClass(const Fact& f)
{
    // A difference a-b = c is learnt with its sum b+c = a: it is as easy as that sum.
    const std::int32_t x = f.op == '-' ? f.right : f.left;
    const std::int32_t y = f.op == '-' ? f.left - f.right : f.right;
    if (x == 0 || y == 0)
        return 0;
    if (x == 1 || y == 1)
        return 1;
    if (x == y)
        return 2;
    if (x == 2 || y == 2)
        return 3;
    if (x - y == 1 || y - x == 1)
        return 4;
    return 5;
}

auto EaseKey(const Fact& f)
{
    const std::int32_t size = f.op == '-' ? f.left : f.left + f.right;
    return std::tuple(EaseClass(f), size, f.op == '-', f.left);
}

bool Easier(const FactProgress* a, const FactProgress* b) { return EaseKey(a->fact) < EaseKey(b->fact); }

// Missed, slow, or in time but not at once, and not known: a fact the pupil is still working on.
bool IsInWork(const FactProgress& p)
{
    return p.asked > 0 && p.stage != FactStage::Known && p.lastDay != Recall::Quick;
}

// How far past its due day a fact is, against its interval: a fact due every two days and four days
// late is further gone than one due every month and four days late.
double Overdue(const FactProgress& p, Day today)
{
    return static_cast<double>(DaysBetween(p.due, today)) / std::max(1, p.intervalDays);
}

class Chooser {
public:
    explicit Chooser(std::int32_t count)
        : m_count(static_cast<std::size_t>(std::max(0, count)))
    {
    }

    std::size_t Room() const { return m_count - std::min(m_count, m_firsts.size()); }

    void Take(const std::vector<const FactProgress*>& facts, PracticeReason reason, std::size_t limit = SIZE_MAX)
    {
        for (const FactProgress* p : facts) {
            if (Room() == 0 || limit == 0)
                return;
            if (m_taken.insert(p->fact).second) {
                m_firsts.push_back({ p->fact, reason });
                --limit;
            }
        }
    }

    std::vector<PracticeItem> Arrange() const
    {
        std::vector<PracticeItem> run = Interleaved();
        // A set smaller than the practice: its facts again in turn, never one twice in a row.
        for (std::size_t next = 0; run.size() < m_count && !m_firsts.empty(); next = (next + 1) % m_firsts.size()) {
            const Fact& fact = m_firsts[next].fact;
            if (m_firsts.size() == 1 || run.empty() || run.back().fact != fact)
                run.push_back({ fact, PracticeReason::Repeat });
        }
        return run;
    }

private:
    // The facts being learnt, the reviews and the new facts each spread evenly over the practice,
    // so that kinds and facts are interleaved; each group keeps its own order.
    std::vector<PracticeItem> Interleaved() const
    {
        const auto group = [](PracticeReason reason) {
            return reason == PracticeReason::Review ? 1 : reason == PracticeReason::New ? 2 : 0;
        };
        std::size_t sizes[3] = {};
        for (const PracticeItem& item : m_firsts)
            ++sizes[group(item.reason)];
        std::vector<std::pair<double, PracticeItem>> keyed;
        std::size_t seen[3] = {};
        for (const PracticeItem& item : m_firsts) {
            const int g = group(item.reason);
            keyed.push_back({ (static_cast<double>(seen[g]++) + 0.5) / static_cast<double>(sizes[g]), item });
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<PracticeItem> run;
        for (const auto& [key, item] : keyed)
            run.push_back(item);
        return run;
    }

    std::size_t m_count;
    std::set<Fact> m_taken;
    std::vector<PracticeItem> m_firsts;
};

} // namespace

std::int32_t EaseRank(const Fact& fact)
{
    const auto [kind, size, difference, left] = EaseKey(fact);
    return ((kind * 64 + std::clamp(size, 0, 63)) * 2 + (difference ? 1 : 0)) * 64 + std::clamp(left, 0, 63);
}

std::vector<PracticeItem> ChoosePractice(const std::vector<FactProgress>& progress, std::int32_t count, Day today)
{
    std::vector<const FactProgress*> missed, slow, learning, reviews, fresh, learningLater, knownLater;
    std::int32_t inWork = 0;
    for (const FactProgress& p : progress) {
        inWork += IsInWork(p) ? 1 : 0;
        if (p.asked == 0)
            fresh.push_back(&p);
        else if (!p.DueOn(today))
            (p.stage == FactStage::Known ? knownLater : learningLater).push_back(&p);
        else if (p.stage == FactStage::Known)
            reviews.push_back(&p);
        else
            (p.lastDay == Recall::Missed ? missed : p.lastDay == Recall::Slow ? slow : learning).push_back(&p);
    }
    const auto dueFirst = [](const FactProgress* a, const FactProgress* b) {
        return std::tuple(a->due, EaseKey(a->fact)) < std::tuple(b->due, EaseKey(b->fact));
    };
    for (auto* group : { &missed, &slow, &learning, &learningLater, &knownLater })
        std::stable_sort(group->begin(), group->end(), dueFirst);
    std::stable_sort(reviews.begin(), reviews.end(),
        [today](const FactProgress* a, const FactProgress* b) { return Overdue(*a, today) > Overdue(*b, today); });
    std::stable_sort(fresh.begin(), fresh.end(), Easier);

    Chooser chooser(count);
    chooser.Take(missed, PracticeReason::Missed);
    chooser.Take(slow, PracticeReason::Slow);
    chooser.Take(learning, PracticeReason::Learning);
    chooser.Take(reviews, PracticeReason::Review);
    chooser.Take(
        fresh, PracticeReason::New, static_cast<std::size_t>(std::clamp(kFactsInWork - inWork, 0, kNewAtOnce)));
    chooser.Take(learningLater, PracticeReason::Learning);
    chooser.Take(knownLater, PracticeReason::Review);
    chooser.Take(fresh, PracticeReason::New);
    return chooser.Arrange();
}

Practice MakePractice(const std::vector<const RunRecord*>& runs, const PracticeSetup& setup, Day today)
{
    Practice practice;
    practice.progress = FluencyOf(runs, setup.facts, setup.fluencySeconds, today);
    practice.items = ChoosePractice(practice.progress, setup.count, today);
    return practice;
}

Practice PracticeOfFolder(const std::string& folder, const PracticeSetup& setup, Day today, RecordsCache* cache)
{
    // The records take a folder that cannot be listed for one without results: a practice of
    // nothing but new facts would pass for the pupil's own.
    if (const int error = ListFolder(folder, EntryKinds::Told).error)
        throw IoError(error);
    const std::vector<RunPtr> runs = *ReadRecords(folder, {}, cache);
    std::vector<const RunRecord*> history;
    history.reserve(runs.size());
    for (const RunPtr& run : runs)
        history.push_back(run.get());
    return MakePractice(history, setup, today);
}

std::vector<Fact> PracticeFacts(const Practice& practice)
{
    std::vector<Fact> facts;
    facts.reserve(practice.items.size());
    for (const PracticeItem& item : practice.items)
        facts.push_back(item.fact);
    return facts;
}

std::string PracticeText(const Practice& practice)
{
    constexpr std::pair<PracticeReason, const char*> kReasons[] = { { PracticeReason::Missed, "まちがい" },
        { PracticeReason::Slow, "遅い" }, { PracticeReason::Learning, "練習中" }, { PracticeReason::Review, "復習" },
        { PracticeReason::New, "初めて" }, { PracticeReason::Repeat, "くり返し" } };
    std::string parts;
    for (const auto& kind : kReasons) {
        const PracticeReason reason = kind.first;
        const auto n = std::count_if(practice.items.begin(), practice.items.end(),
            [reason](const PracticeItem& item) { return item.reason == reason; });
        if (n > 0)
            parts += (parts.empty() ? "" : "、") + std::string(kind.second) + " " + std::to_string(n);
    }
    return std::to_string(practice.items.size()) + " 問（" + parts + "）";
}
