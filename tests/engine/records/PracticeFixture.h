#pragma once

// Histories of a pupil written the short way, for the tests of the fluency and the practice: runs on
// days counted back from the day looked at, each with rows as "3+4 ○ 2.5".
#include "engine/formats/Fact.h"
#include "engine/records/Period.h"
#include "tests/engine/records/ResultsFixture.h"

#include <string>
#include <vector>

inline constexpr Day kToday { 2024, 3, 15 }; // a Friday

struct DayRun {
    std::int32_t daysAgo;
    std::vector<std::string> rows;
};

class History {
public:
    explicit History(const std::vector<DayRun>& days)
    {
        int minute = 0;
        for (const DayRun& d : days) {
            const Day day = AddDays(kToday, -d.daysAgo);
            m_runs.push_back(RunAt({ day.year, day.month, day.day, 9, minute++ % 60, 0 }, d.rows));
        }
    }
    // The runs in the order given; Fluency takes them in any order.
    std::vector<const RunRecord*> Runs() const
    {
        std::vector<const RunRecord*> runs;
        for (const RunRecord& run : m_runs)
            runs.push_back(&run);
        return runs;
    }
    std::vector<RunRecord>& Records() { return m_runs; }

private:
    std::vector<RunRecord> m_runs;
};

inline Fact F(const std::string& text)
{
    const std::size_t op = text.find_first_of("+-");
    return { text[op], std::stoi(text.substr(0, op)), std::stoi(text.substr(op + 1)) };
}

inline std::vector<Fact> Facts(const std::vector<std::string>& texts)
{
    std::vector<Fact> facts;
    for (const std::string& t : texts)
        facts.push_back(F(t));
    return facts;
}
