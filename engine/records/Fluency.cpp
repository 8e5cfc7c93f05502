#include "engine/records/Fluency.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// One fact's answers taken in the order they were given.
class FactHistory {
public:
    explicit FactHistory(const Fact& fact) { m_progress.fact = fact; }

    void Answer(Day day, Recall recall)
    {
        if (m_dayOpen && day != m_day)
            CloseDay();
        if (!m_dayOpen) {
            m_dayOpen = true;
            m_day = day;
            m_worst = recall;
        }
        m_worst = std::max(m_worst, recall);
        ++m_progress.asked;
        const bool fluent = recall <= Recall::Fluent;
        ++(fluent ? m_progress.fluent : recall == Recall::Slow ? m_progress.slow : m_progress.missed);
        // Known takes fluent answers on two days with no other answer between them: a fact missed
        // since it was last fluent is being learnt again.
        if (!fluent) {
            m_streakStart.reset();
            m_streakSecondDay.reset();
        } else if (!m_streakStart) {
            m_streakStart = day;
        } else if (!m_streakSecondDay && day > *m_streakStart) {
            m_streakSecondDay = day;
        }
    }

    FactProgress Finish()
    {
        if (m_dayOpen)
            CloseDay();
        FactProgress progress = m_progress;
        if (progress.asked == 0) {
            progress.stage = FactStage::NotYet;
        } else if (m_streakSecondDay) {
            progress.stage = FactStage::Known;
            progress.knownSince = m_streakSecondDay;
        } else {
            progress.stage = FactStage::Learning;
        }
        return progress;
    }

private:
    // A day's answers move the schedule once, by the worst of them: answers again the same day
    // are massed practice, which proves little of what will be remembered, while a miss on that
    // day shows the fact is not held yet.
    void CloseDay()
    {
        FactProgress& p = m_progress;
        switch (m_worst) {
        case Recall::Missed:
            p.intervalDays = 0;
            p.fluentDays = 0;
            break;
        case Recall::Slow:
            p.intervalDays = 1;
            p.fluentDays = 0;
            break;
        case Recall::Quick:
        case Recall::Fluent:
            if (p.fluentDays == 0) {
                p.intervalDays = 1;
            } else {
                // A multiple of the spacing the fact was actually remembered across, so that a
                // review before it was due grows the interval less, and one long after it (a
                // holiday) proves more, but not without bound. An answer recalled at once grows it
                // more than one that took longer, which may have been counted out quickly.
                const std::int32_t spacing = std::min(DaysBetween(p.lastAsked, m_day), 2 * p.intervalDays);
                const double growth = m_worst == Recall::Quick ? kQuickGrowth : kFluentGrowth;
                const auto grown = static_cast<std::int32_t>(std::lround(growth * spacing));
                p.intervalDays = std::min(kLongestIntervalDays, std::max(p.intervalDays + 1, grown));
            }
            ++p.fluentDays;
            break;
        }
        ++p.daysAsked;
        p.lastAsked = m_day;
        p.lastDay = m_worst;
        p.due = AddDays(m_day, p.intervalDays);
        m_dayOpen = false;
    }

    FactProgress m_progress;
    bool m_dayOpen = false;
    Day m_day;
    Recall m_worst = Recall::Quick;
    std::optional<Day> m_streakStart;
    std::optional<Day> m_streakSecondDay;
};

} // namespace

Recall RecallOf(const RecordedAnswer& answer, std::int32_t fluencySeconds)
{
    if (!answer.firstTry)
        return Recall::Missed;
    if (answer.tenths > 10 * fluencySeconds)
        return Recall::Slow;
    return 2 * answer.tenths <= 10 * fluencySeconds ? Recall::Quick : Recall::Fluent;
}

std::vector<FactProgress> FluencyOf(
    const std::vector<const RunRecord*>& runs, const std::vector<Fact>& set, std::int32_t fluencySeconds, Day today)
{
    std::vector<FactHistory> histories;
    std::map<Fact, std::size_t> index;
    for (const Fact& fact : set) {
        if (index.emplace(fact, histories.size()).second)
            histories.emplace_back(fact);
    }
    for (const RunRecord* run : OldestFirst(runs)) {
        const Day day = DayOf(run->when);
        if (!Counts(*run) || day > today)
            continue;
        for (const RecordedAnswer& answer : run->answers) {
            if (const auto at = index.find(answer.fact); at != index.end())
                histories[at->second].Answer(day, RecallOf(answer, fluencySeconds));
        }
    }
    std::vector<FactProgress> facts;
    facts.reserve(histories.size());
    for (FactHistory& history : histories)
        facts.push_back(history.Finish());
    return facts;
}

std::int32_t FluencyScore(const std::vector<FactProgress>& facts)
{
    if (facts.empty())
        return 0;
    const auto known = static_cast<std::int32_t>(
        std::count_if(facts.begin(), facts.end(), [](const FactProgress& p) { return p.stage == FactStage::Known; }));
    const auto size = static_cast<std::int32_t>(facts.size());
    return (200 * known + size) / (2 * size);
}

std::vector<WeekScore> ScoreByWeek(const std::vector<const RunRecord*>& runs, const std::vector<Fact>& set,
    std::int32_t fluencySeconds, Day today, std::int32_t weeks)
{
    const Day thisMonday = *PeriodOf(PeriodKind::ThisWeek, { today.year, today.month, today.day }).first;
    std::vector<WeekScore> scores;
    std::int32_t before = 0;
    // One week more than shown, for the change of the first week shown.
    for (std::int32_t back = weeks; back >= 0; --back) {
        const Day monday = AddDays(thisMonday, -7 * back);
        const Day end = back == 0 ? today : AddDays(monday, 6);
        const std::int32_t score = FluencyScore(FluencyOf(runs, set, fluencySeconds, end));
        if (back < weeks)
            scores.push_back({ monday, score, score - before });
        before = score;
    }
    return scores;
}

std::vector<ClassFactFluency> ClassFluency(const std::vector<std::vector<FactProgress>>& pupils)
{
    std::vector<ClassFactFluency> cells;
    for (const std::vector<FactProgress>& pupil : pupils) {
        if (cells.empty()) {
            for (const FactProgress& p : pupil)
                cells.push_back({ p.fact });
        }
        for (std::size_t i = 0; i < pupil.size() && i < cells.size(); ++i) {
            const FactStage stage = pupil[i].stage;
            ++(stage == FactStage::Known           ? cells[i].known
                    : stage == FactStage::Learning ? cells[i].learning
                                                   : cells[i].notYet);
        }
    }
    return cells;
}
