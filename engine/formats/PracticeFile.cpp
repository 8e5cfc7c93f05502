/*
 * Turns a practice setup into the bytes of the class's file and back. Writing is strict: a value
 * out of range throws before the file is touched. Reading is lenient: a bad value falls back to
 * its default, and a set without facts becomes the default one. The bytes are read twice, once for
 * the key lines and once through the problem scanner, whose stored lines a collector gathers into
 * the set. ReadFactSet uses the same collector on a problem file but throws where the class file
 * would fall back.
 */
#include "engine/formats/PracticeFile.h"

#include "engine/base/Cp932.h"
#include "engine/base/FileIo.h"
#include "engine/formats/DrillFile.h"
#include "engine/formats/ProblemFile.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace {

// Far above any set (500 facts of a few bytes); a larger file is not a practice file.
constexpr std::uint64_t kLargestFile = 1u << 20;

// Written and matched by the same constants; if one changes, files already saved lose that value
// to its default.
constexpr std::string_view kCountKey = "count=";
constexpr std::string_view kFluencyKey = "fluency=";
constexpr std::string_view kFromKey = "from=";
constexpr std::string_view kUseKey = "use=";

// Keeps the facts a scan stores, each once.
class FactCollector : public LineSink {
public:
    void Line(const LineReport& report) override
    {
        if (report.verdict != LineVerdict::Stored)
            return;
        // A stored line's numbers are at most 2147483647, so the narrowing loses nothing.
        const Fact fact { report.op, static_cast<std::int32_t>(report.left), static_cast<std::int32_t>(report.right) };
        // The set only tells whether the fact is new; the vector keeps the order of first
        // appearance.
        if (m_seen.insert(fact).second)
            facts.push_back(fact);
    }
    std::vector<Fact> facts;

private:
    std::set<Fact> m_seen;
};

std::optional<std::int32_t> WholeNumber(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "20" gives 20, while "20x", " 20", an empty text and a
    // value too large for 32 bits give nothing.
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

std::vector<Fact> DefaultPracticeFacts()
{
    return MakeDrill({ .addition = true, .subtraction = true, .low = 0, .high = 10, .largestAnswer = 10 });
}

bool IsFluencyChoice(std::int32_t seconds)
{
    return std::find(std::begin(kFluencyChoices), std::end(kFluencyChoices), seconds) != std::end(kFluencyChoices);
}

std::int32_t PracticeCountOf(std::string_view text)
{
    const auto count = WholeNumber(text);
    return count && *count >= 1 && *count <= kLargestPracticeCount ? *count : kDefaultPracticeCount;
}

std::int32_t FluencySecondsOf(std::string_view text)
{
    const auto seconds = WholeNumber(text);
    return seconds && IsFluencyChoice(*seconds) ? *seconds : kDefaultFluencySeconds;
}

std::vector<Fact> FactsOfProblemBytes(std::string_view bytes)
{
    FactCollector collector;
    ProblemScanner scanner(collector);
    scanner.Feed(bytes.data(), bytes.size());
    // Without this, a last line that has no LF would never reach the collector.
    scanner.Finish();
    return std::move(collector.facts);
}

std::vector<Fact> ReadFactSet(const std::string& path)
{
    FactCollector collector;
    // The scanner's limit of 500 counts repeats, so a file with duplicates can give fewer facts
    // than that.
    const ScanResult scan = ScanProblemFile(path, collector, true);
    if (scan.outcome != ScanOutcome::Read)
        throw FactSetError(scan.why);
    if (collector.facts.empty())
        throw FactSetError("正しい問題がありません");
    return std::move(collector.facts);
}

std::string ClassPracticePath(const std::string& classFolder) { return InFolder(classFolder, kClassPracticeName); }

std::string PracticeFileBytes(const PracticeSetup& setup)
{
    if (setup.count < 1 || setup.count > kLargestPracticeCount)
        throw std::invalid_argument("練習の問題の数は 1 から " + std::to_string(kLargestPracticeCount) + " までです");
    if (!IsFluencyChoice(setup.fluencySeconds))
        throw std::invalid_argument("すらすらの時間は 3 秒、6 秒、12 秒のどれかです");
    const auto from = Utf8ToCp932(setup.from);
    // A line break in the name would start a new line, which could then be read as a key or a
    // fact.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    if (!from || std::any_of(from->begin(), from->end(), control))
        throw std::invalid_argument("「" + setup.from + "」は練習のファイルに書けない名前です");
    std::string bytes = std::string(kCountKey) + std::to_string(setup.count) + "\r\n" + std::string(kFluencyKey)
        + std::to_string(setup.fluencySeconds) + "\r\n" + std::string(kFromKey) + *from + "\r\n";
    // Written only when off, since a file without the line reads as in use.
    if (!setup.inUse)
        bytes += std::string(kUseKey) + "0\r\n";
    // An empty set adds no fact lines and reads back as the default set, its name cleared.
    return bytes + ProblemFileBytes(setup.facts);
}

PracticeSetup ParsePracticeFile(std::string_view bytes)
{
    PracticeSetup setup;
    // The keys stand on lines of their own, which the problem file's rules skip: the facts are
    // read from the same bytes as Start would read them.
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        // A last line without LF takes all that remains, which ends the loop.
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Keys may come in any order and the last of a repeated one wins. Only exactly "0" after
        // use= turns the practice off.
        if (line.starts_with(kCountKey))
            setup.count = PracticeCountOf(line.substr(kCountKey.size()));
        else if (line.starts_with(kFluencyKey))
            setup.fluencySeconds = FluencySecondsOf(line.substr(kFluencyKey.size()));
        else if (line.starts_with(kFromKey))
            setup.from = Cp932ToUtf8(std::string(line.substr(kFromKey.size())));
        else if (line.starts_with(kUseKey))
            setup.inUse = line.substr(kUseKey.size()) != "0";
    }
    setup.facts = FactsOfProblemBytes(bytes);
    // The name goes with the set it described, but the count, fluency time and use flag read above
    // are kept.
    if (setup.facts.empty()) {
        setup.facts = DefaultPracticeFacts();
        setup.from.clear();
    }
    return setup;
}

PracticeRead ReadClassPractice(const std::string& classFolder)
{
    PracticeRead read;
    InputFile file(ClassPracticePath(classFolder), kLargestFile);
    std::string bytes;
    if (file.GetState() == InputFile::State::Open) {
        // The exception is dropped here; the file's state and Why() below decide whether the bytes
        // are used.
        try {
            bytes = file.ReadAll();
        } catch (const IoError&) {
        }
    }
    read.saved = file.GetState() != InputFile::State::Missing;
    if (file.GetState() == InputFile::State::Open && file.Why() == InputFile::Refusal::None) {
        read.setup = ParsePracticeFile(bytes);
        return read;
    }
    if (file.GetState() != InputFile::State::Missing)
        read.error = UnreadableText(file);
    read.setup.facts = DefaultPracticeFacts();
    return read;
}

void WriteClassPractice(const std::string& classFolder, const PracticeSetup& setup)
{
    // Built first, so that a setup that is refused throws before the replacement begins.
    const std::string bytes = PracticeFileBytes(setup);
    ReplaceFile(ClassPracticePath(classFolder), [&bytes](OutputFile& file) { file.Write(bytes); });
}
