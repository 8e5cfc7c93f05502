/*
 * Builds the facts of a drill from a plan, shuffles them, and writes them as a problem file under
 * a dated name. MakeDrill gives a fixed order, additions before subtractions and each by rising
 * left and right number, so a mixed drill needs ShuffleFacts afterwards.
 */
#include "engine/formats/DrillFile.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/base/Shuffle.h"
#include "engine/formats/ResultsFile.h"

#include <algorithm>

std::vector<Fact> MakeDrill(const DrillPlan& plan)
{
    std::vector<Fact> facts;
    const std::int32_t low = plan.withoutZero ? std::max(plan.low, 1) : plan.low;
    // Without zero, neither the numbers nor the answer may be 0: with numbers 1 to 2, 2 - 1 stays
    // and 1 - 1 goes.
    const std::int32_t smallestAnswer = plan.withoutZero ? 1 : 0;
    for (const char op : { '+', '-' }) {
        if ((op == '+' && !plan.addition) || (op == '-' && !plan.subtraction))
            continue;
        for (std::int32_t left = low; left <= plan.high; ++left) {
            for (std::int32_t right = low; right <= plan.high; ++right) {
                const Fact fact { op, left, right };
                const std::int32_t result = FactAnswer(fact);
                // The lower bound also drops negative answers such as 1 - 2. Answers stop at 10
                // even when the plan allows 20.
                if (result >= smallestAnswer && result <= std::min(plan.largestAnswer, 10))
                    facts.push_back(fact);
            }
        }
    }
    return facts;
}

void ShuffleFacts(std::vector<Fact>& facts)
{
    // Draws from the platform in force, so the same seed there gives the same order. No facts, or
    // one, draw nothing.
    Shuffle(static_cast<std::uint32_t>(facts.size()),
        [&facts](std::uint32_t i, std::uint32_t j) { std::swap(facts[i], facts[j]); });
}

std::string ProblemFileBytes(const std::vector<Fact>& facts)
{
    std::string bytes;
    // One fact a line, such as "3,+,4" and CR LF.
    for (const Fact& f : facts)
        bytes += std::to_string(f.left) + "," + f.op + "," + std::to_string(f.right) + "\r\n";
    return bytes;
}

std::string DatedFileName(
    const std::string& folder, const std::string& stem, const LocalDateTime& when, const std::string& extension)
{
    const std::string date = ResultsStamp(when).substr(0, 8); // the date without the time
    return FreeName(InFolder(folder, stem + date), extension);
}

void WriteProblemFile(const std::string& path, const std::vector<Fact>& facts, bool replace)
{
    // Made before the file is touched, and written by the same lambda either way, so `replace`
    // does not affect the content.
    const std::string bytes = ProblemFileBytes(facts);
    const auto write = [&bytes](OutputFile& file) { file.Write(bytes); };
    if (replace)
        ReplaceFile(path, write);
    else
        CreateNewFile(path, write);
}
