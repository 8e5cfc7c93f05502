// The problem scanner on any bytes, fed in memory in pieces whose sizes come from the input (so
// that lines, numbers, CR LF and double-byte characters cross the edges of the pieces): every line
// gets one report that matches a plain line-by-line reading of the same bytes by the file rules,
// and the table that the loader fills from the reports holds exactly the stored lines.
#include "engine/formats/ProblemFile.h"
#include "engine/quiz/LoadProblems.h"
#include "engine/quiz/QuizState.h"
#include "tests/support/PlainProblemRules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Expected {
    std::size_t start;
    std::uint64_t length;
    LineVerdict verdict;
    std::int64_t left, right, result;
    char op;
};

// The verdict of one line (lone CRs already removed) by the rules, read the obvious way.
Expected Judge(const std::string& line)
{
    static std::string fields[3];
    for (std::string& field : fields)
        field.clear();
    int commas = 0;
    int field = 0;
    // The commas split the line into three fields, except one that starts the line, which stays in
    // field 1.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',')
            ++commas;
        if (i > 0 && line[i] == ',')
            ++field;
        else if (field <= 2)
            fields[field] += line[i];
    }
    Expected e {};
    if (commas != 2)
        e.verdict = LineVerdict::CommaCount;
    else if (!IsDigits(fields[0]))
        e.verdict = LineVerdict::LeftNotDigits;
    else if (!IsDigits(fields[2]))
        e.verdict = LineVerdict::RightNotDigits;
    else if (!IsOperator(fields[1]))
        e.verdict = LineVerdict::NotOperator;
    if (e.verdict != LineVerdict::Stored)
        return e;
    std::int64_t numbers[2] = { 0, 0 };
    for (int k = 0; k < 2; ++k) {
        for (const char c : fields[k * 2]) {
            numbers[k] = numbers[k] * 10 + (c - '0');
            if (numbers[k] > 2147483647) {
                e.verdict = LineVerdict::TooLarge;
                return e;
            }
        }
    }
    e.left = numbers[0];
    e.right = numbers[1];
    e.op = fields[1][0];
    e.result = e.op == '+' ? e.left + e.right : e.left - e.right;
    if (e.result < 0 || e.result > 10)
        e.verdict = LineVerdict::OutOfRange;
    return e;
}

void Reference(std::string_view bytes, std::vector<Expected>& lines)
{
    static std::string line;
    LineVerdict unread = LineVerdict::Stored;
    int stored = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t lf = bytes.find('\n', pos);
        std::size_t end = lf;
        if (lf == std::string_view::npos)
            lf = end = bytes.size();
        else if (end > pos && bytes[end - 1] == '\r')
            --end;
        line.clear();
        for (std::size_t i = pos; i < end; ++i) {
            if (bytes[i] != '\r')
                line += bytes[i];
        }
        if (unread == LineVerdict::Stored && bytes[pos] == 26)
            unread = LineVerdict::AfterEndMark;
        Expected e {};
        if (unread != LineVerdict::Stored)
            e.verdict = unread;
        else if (end == pos)
            e.verdict = LineVerdict::Empty;
        else
            e = Judge(line);
        e.start = pos;
        e.length = end - pos;
        lines.push_back(e);
        if (e.verdict == LineVerdict::Stored && ++stored == 500)
            unread = LineVerdict::AfterLimit;
        pos = lf + 1;
    }
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Holds each report against the reference as it comes (the head lives only during the call), and
// passes it on to the loader.
class Checker : public LineSink {
public:
    std::string_view bytes;
    const std::vector<Expected>* expected = nullptr;
    std::size_t lines = 0;
    std::int32_t stored = 0;
    const Expected* rangeOnly = nullptr; // a line that failed only the range test after the last stored one
    ProblemLoader loader;

    void Line(const LineReport& r) override
    {
        Require(lines < expected->size());
        const Expected& e = (*expected)[lines++];
        const bool hasValues = e.verdict == LineVerdict::Stored || e.verdict == LineVerdict::OutOfRange;
        const bool read = e.verdict != LineVerdict::Empty && e.verdict != LineVerdict::AfterEndMark
            && e.verdict != LineVerdict::AfterLimit;
        Require(r.number == static_cast<std::int64_t>(lines));
        Require(r.length == e.length);
        Require(r.head == bytes.substr(e.start, std::min<std::uint64_t>(e.length, LineReport::kHeadBytes)));
        Require(r.verdict == e.verdict);
        Require(r.hints < 256 && (r.hints == 0 || read));
        Require(r.problem == (e.verdict == LineVerdict::Stored ? stored + 1 : 0));
        Require(r.left == (hasValues ? e.left : 0) && r.right == (hasValues ? e.right : 0));
        Require(r.result == (hasValues ? e.result : 0) && r.op == (hasValues ? e.op : 0));
        if (e.verdict == LineVerdict::Stored) {
            ++stored;
            rangeOnly = nullptr;
        } else if (e.verdict == LineVerdict::OutOfRange) {
            rangeOnly = &e;
        }
        loader.Line(r);
    }

    // The table that the loader fills holds the stored lines in order, and nothing else.
    void CheckTable() const
    {
        Require(lines == expected->size());
        Require(loader.Count() == stored);
        ResetQuizState();
        loader.Apply();
        Require(user.count == stored);
        std::int32_t n = 0;
        for (const Expected& e : *expected) {
            if (e.verdict != LineVerdict::Stored)
                continue;
            const Problem& p = user.problems[++n];
            Require(p.left == e.left && p.right == e.right && p.op == std::string(1, e.op) && p.firstTry);
            Require(ResultOf(p) >= 0 && ResultOf(p) <= 10);
        }
        if (stored < ProblemTable::kCapacity) {
            const Problem& next = user.problems[stored + 1];
            if (rangeOnly != nullptr)
                Require(next.left == rangeOnly->left && next.right == rangeOnly->right && next.op[0] == rangeOnly->op);
            else
                Require(next.op.empty() && !next.firstTry);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte plans the pieces; the rest is the file.
    const std::uint8_t plan = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    static std::vector<Expected> expected;
    expected.clear();
    Reference(bytes, expected);

    Checker checker;
    checker.bytes = bytes;
    checker.expected = &expected;
    ProblemScanner scanner(checker);
    constexpr std::size_t kLargest[] = { 1, 3, 8, 64, 300, 5000, 70000 };
    const std::size_t largest = kLargest[plan % 7];
    std::uint32_t random = plan;
    for (std::size_t at = 0; at < bytes.size();) {
        random = random * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (random >> 8) % largest, bytes.size() - at);
        scanner.Feed(bytes.data() + at, piece);
        at += piece;
    }
    scanner.Finish();

    checker.CheckTable();
    const bool endMark = std::any_of(
        expected.begin(), expected.end(), [](const Expected& e) { return e.verdict == LineVerdict::AfterEndMark; });
    Require(scanner.Done() == (checker.stored == ProblemScanner::kMaxProblems || endMark));
    return 0;
}
