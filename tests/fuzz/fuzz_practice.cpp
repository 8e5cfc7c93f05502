// The practice on any bytes: a practice file always gives a setup that is allowed and that writes out
// and reads back the same; and a practice chosen from any history over that set has exactly its
// count, facts of the set only, and never one fact twice in a row but in a set of one.
#include "engine/formats/PracticeFile.h"
#include "engine/records/Practice.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first half is the practice file; the rest, four bytes an answer, the history.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t half = size / 2;
    PracticeSetup setup = ParsePracticeFile(bytes.substr(0, half));
    Require(!setup.facts.empty());
    Require(setup.count >= 1 && setup.count <= kLargestPracticeCount);
    Require(IsFluencyChoice(setup.fluencySeconds));
    try {
        Require(ParsePracticeFile(PracticeFileBytes(setup)) == setup);
    } catch (const std::invalid_argument&) {
        // a name from the bytes that code page 932 cannot write back: refused, not written
    }

    const Day today { 2024, 3, 15 };
    std::vector<RunRecord> runs;
    for (std::size_t at = half; at + 4 <= size; at += 4) {
        const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[at + k]); };
        const Day day = AddDays(today, -(b(0) % 64) + 2); // a few days after today too
        if (runs.empty() || b(0) % 5 == 0) {
            runs.emplace_back();
            runs.back().when = { day.year, day.month, day.day, 9, static_cast<int>(runs.size() % 60), 0 };
        }
        RecordedAnswer answer;
        answer.fact = setup.facts[b(1) % setup.facts.size()];
        answer.firstTry = (b(2) & 1) != 0;
        answer.tenths = b(3) * (b(2) >> 1);
        runs.back().answers.push_back(answer);
    }
    std::vector<const RunRecord*> history;
    for (const RunRecord& run : runs)
        history.push_back(&run);
    setup.count = 1 + static_cast<std::int32_t>(size % 60);
    const Practice practice = MakePractice(history, setup, today);
    Require(practice.items.size() == static_cast<std::size_t>(setup.count));
    Require(practice.progress.size() <= setup.facts.size());
    for (std::size_t i = 0; i < practice.items.size(); ++i) {
        bool inSet = false;
        for (const Fact& f : setup.facts)
            inSet = inSet || f == practice.items[i].fact;
        Require(inSet);
        Require(i == 0 || practice.progress.size() == 1 || practice.items[i].fact != practice.items[i - 1].fact);
    }
    for (const FactProgress& p : practice.progress) {
        Require(p.asked == p.fluent + p.slow + p.missed);
        Require(p.intervalDays >= 0 && p.intervalDays <= kLongestIntervalDays);
        Require((p.stage == FactStage::Known) == p.knownSince.has_value());
        Require(p.stage != FactStage::NotYet || p.asked == 0);
    }
    return 0;
}
