/*
 * Gathers a scan's problems in the loader's own rows and copies them to user.problems only after
 * the scan has ended with at least one stored. A failed or cancelled read therefore leaves the
 * previous table whole.
 */
#include "engine/quiz/LoadProblems.h"

#include "engine/base/Shuffle.h"
#include "engine/quiz/QuizState.h"

#include <utility>

static_assert(ProblemScanner::kMaxProblems == ProblemTable::kCapacity);

void ProblemLoader::Line(const LineReport& report)
{
    // After the 500th stored problem lines come as AfterLimit and stop here, so m_count is below
    // 500 when it is used as the index.
    if (report.verdict != LineVerdict::Stored && report.verdict != LineVerdict::OutOfRange)
        return;
    // A line that fails only the range test writes the next free slot, as a stored one does.
    m_rows[static_cast<std::size_t>(m_count)]
        = { static_cast<std::int32_t>(report.left), static_cast<std::int32_t>(report.right), report.op };
    m_rangeOnly = report.verdict == LineVerdict::OutOfRange;
    if (!m_rangeOnly)
        m_count = report.problem;
}

void PutProblem(std::int32_t slot, std::int32_t left, std::int32_t right, char op)
{
    Problem& problem = user.problems[slot];
    problem.left = left;
    problem.right = right;
    problem.op.assign(1, op);
    problem.firstTry = true;
}

void ProblemLoader::Apply() const
{
    // With two problems stored and then 9+5 as the last such line, slots 1 to 3 are written but
    // user.count becomes 2.
    const std::int32_t written = m_rangeOnly ? m_count + 1 : m_count;
    for (std::int32_t n = 1; n <= written; ++n) {
        const Row& row = m_rows[static_cast<std::size_t>(n - 1)];
        PutProblem(n, row.left, row.right, row.op);
    }
    user.count = m_count;
}

LoadResult LoadProblems(const ReadProgress& progress)
{
    ProblemLoader loader;
    ScanResult scan = ScanProblemFile(user.problemFile, loader, true, progress);
    switch (scan.outcome) {
    case ScanOutcome::Unreadable:
        return { LoadOutcome::Unreadable, std::move(scan.why) };
    case ScanOutcome::Cancelled:
        return { LoadOutcome::Cancelled, {} };
    case ScanOutcome::Read:
        break;
    }
    // Lines that fail only the range test do not count, so a file of nothing else ends here with
    // the table untouched.
    if (loader.Count() == 0)
        return { LoadOutcome::NoProblems, {} };
    loader.Apply();
    return {};
}

void ShuffleProblems()
{
    // The slots are numbered from 1; the times and first-try marks stay where they are.
    Shuffle(static_cast<std::uint32_t>(user.count), [](std::uint32_t i, std::uint32_t j) {
        Problem& a = user.problems[static_cast<int>(i) + 1];
        Problem& b = user.problems[static_cast<int>(j) + 1];
        std::swap(a.left, b.left);
        std::swap(a.right, b.right);
        std::swap(a.op, b.op);
    });
}
