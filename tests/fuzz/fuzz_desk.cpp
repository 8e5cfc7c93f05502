// The teacher's desk on any bytes: a problem file's report for every line is well-formed UTF-8
// with a mark exactly on the skipped lines and its characters' marks on whole characters, and a
// results file either parses into rows that read back the same when written out again, or is
// refused with a reason; neither crashes nor hangs.
#include "engine/formats/ProblemCheck.h"
#include "engine/records/Records.h"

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

bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += n;
    }
    return true;
}

class Checker : public LineSink {
public:
    void Line(const LineReport& report) override
    {
        const std::string shown = VisibleText(report);
        const std::string verdict = VerdictText(report);
        Require(IsUtf8(shown) && IsUtf8(verdict) && !verdict.empty());
        // The marks stand on whole characters of the very same text, in order, and only where a
        // hint names what they mark.
        std::vector<TextSpan> marks;
        Require(VisibleText(report, &marks) == shown);
        std::size_t from = 0;
        for (const TextSpan& mark : marks) {
            Require(from <= mark.begin && mark.begin < mark.end && mark.end <= shown.size());
            Require(IsUtf8(std::string_view(shown).substr(mark.begin, mark.end - mark.begin)));
            from = mark.end;
        }
        Require(marks.empty() || report.hints != 0);
        // Nothing of the line is shown as a control character: they all have their pictures.
        for (const char c : shown)
            Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        const bool skipped
            = report.length > 0 && report.verdict != LineVerdict::Stored && report.verdict != LineVerdict::Empty;
        Require(LineMark(report).empty() != skipped);
        Require(verdict.starts_with("出題 ") == (report.verdict == LineVerdict::Stored));
        tally.Add(report);
    }
    CheckTally tally;
};

// The answers as the report writes them.
std::string Written(const std::vector<RecordedAnswer>& answers)
{
    std::vector<ResultRow> rows;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const RecordedAnswer& a = answers[i];
        const std::int64_t result = a.fact.op == '+' ? std::int64_t { a.fact.left } + a.fact.right
                                                     : std::int64_t { a.fact.left } - a.fact.right;
        rows.push_back({ std::to_string(i + 1), std::to_string(a.fact.left) + a.fact.op + std::to_string(a.fact.right),
            std::to_string(result), std::string(a.firstTry ? kFirstTryMark : kMissedMark),
            std::to_string(a.tenths / 10) + "." + std::to_string(a.tenths % 10) });
    }
    return ResultsFileBytes(rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Checker checker;
    ProblemScanner scanner(checker);
    scanner.Feed(bytes.data(), bytes.size());
    scanner.Finish();
    Require(checker.tally.problems + checker.tally.skipped <= checker.tally.lines);

    std::vector<RecordedAnswer> answers;
    if (const auto error = ParseResults(bytes, answers)) {
        Require(answers.empty() && !error->empty());
    } else {
        std::vector<RecordedAnswer> again;
        Require(!ParseResults(Written(answers), again).has_value());
        Require(again.size() == answers.size());
        for (std::size_t i = 0; i < again.size(); ++i)
            Require(again[i].fact == answers[i].fact && again[i].firstTry == answers[i].firstTry
                && again[i].tenths == answers[i].tenths);
    }
    ParseResultsName(bytes);
    return 0;
}
