#pragma once

#include "engine/formats/ProblemFile.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The teacher's reading of a problem file: every line as it stands, with what Start makes of it in
// plain Japanese. The check window and `pikuno --check` both speak through these functions, so the
// two never word a line differently.

// The verdict of a line as a teacher reads it: "出題 N", or why Start skips the line, followed by
// the hints for the mistakes the line shows.
std::string VerdictText(const LineReport& report);

// "×" for a non-empty line that Start skips or never reads, "" otherwise: the mark that makes a
// skipped line stand out without relying on colour.
std::string_view LineMark(const LineReport& report);

// Where a character stands in a visible text: its UTF-8 bytes from `begin` up to `end`.
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextSpan&) const = default;
};

// The line's first bytes (code page 932) as UTF-8 text a person can read: control characters are
// shown as pictures (␀, ␍ for a lone CR, ␚ for Ctrl-Z), a tab as "·", a byte order mark as
// "[BOM]", and "…" stands for the rest of a line longer than its head. With `marks`, where each
// character that one of the line's hints names stands in it (a full-width digit, a blank, the x
// between the numbers...), as far as the reader looked at the line: what looks right but is not.
std::string VisibleText(const LineReport& report, std::vector<TextSpan>* marks = nullptr);

// Start's problems and the lines it skips, counted over every line of a file.
struct CheckTally {
    std::int64_t lines = 0;
    std::int32_t problems = 0;
    std::int64_t skipped = 0; // non-empty lines that are skipped or never read

    void Add(const LineReport& report);
};

// "問題 N 問 / 読み飛ばし M 行", and, for a file without a problem, that Start refuses it.
std::string TallyText(const CheckTally& tally);

// The last word on a file: its tally, or why it cannot be read. The check window shows the same.
std::string CheckSummary(const ScanResult& scan, const CheckTally& tally);

// One line of the report, kept for the check window.
struct CheckedLine {
    std::int64_t number = 0;
    std::string mark; // LineMark
    std::string text; // VisibleText
    std::vector<TextSpan> marks; // in `text`: the characters its hints are about
    std::string verdict; // VerdictText
    bool skipped = false;
};

// Keeps the first `limit` lines of a scan for the window and counts them all.
class CheckCollector : public LineSink {
public:
    static constexpr std::size_t kDefaultLimit = 10'000;

    explicit CheckCollector(std::size_t limit = kDefaultLimit);
    void Line(const LineReport& report) override;

    const std::vector<CheckedLine>& Lines() const { return m_lines; }
    const CheckTally& Tally() const { return m_tally; }
    // More lines were counted than kept.
    bool Cut() const { return m_tally.lines > static_cast<std::int64_t>(m_lines.size()); }

private:
    std::size_t m_limit;
    std::vector<CheckedLine> m_lines;
    CheckTally m_tally;
};

// `pikuno --check FILE...`: the report of each file on `out`, each ending with CheckSummary; with
// `skippedOnly` (--quiet) the lines that Start reads as problems or passes over as empty are left
// out. Returns 0 when every non-empty line of every file is a problem, 1 when lines are skipped or
// a file has no problem at all (Start refuses it), 2 when a file cannot be read (the worst over all
// files).
int CheckProblemFiles(const std::vector<std::string>& paths, std::ostream& out, bool skippedOnly = false);
