// The workbook for spreadsheets of a class with a school year of runs (200 a pupil, 20 answers
// each), against the records window's read of the same files: workbook-bench.sh runs it.
//   workbook_bench --make DIR            makes DIR/class30 and DIR/class120, kept when they are there
//   workbook_bench --read FOLDER         reads the folder as the records window does (every run),
//                                        and prints the time and the peak memory
//   workbook_bench --write FOLDER OUT    reads it the same way, then writes the workbook of every run
//                                        to OUT, and prints both times and the peak memory
#include "engine/records/ReportSource.h"
#include "engine/records/Workbook.h"
#include "tests/bench/ClassFixture.h"
#include "tests/bench/Measure.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kRuns = 200;
constexpr int kRows = 20;

int Run(const std::string& folder, const char* out)
{
    auto start = std::chrono::steady_clock::now();
    const auto source = ReadReportSource(folder, {});
    const double read = MsSince(start);
    if (out == nullptr) {
        std::printf("read %.0f ms; peak memory %.1f MB\n", read, PeakMb());
        return 0;
    }
    // The class's rows, which the window holds already when it writes the workbook.
    std::vector<PupilFigures> rows;
    for (const ReportPupil& pupil : source->pupils)
        rows.push_back(FiguresOf(pupil.runs, source->period));
    start = std::chrono::steady_clock::now();
    const auto counts = WriteWorkbook(out, *source, rows);
    const double write = MsSince(start);
    std::printf("read %.0f ms, workbook %.0f ms (%s): %.2f x the read; peak memory %.1f MB\n", read, write,
        WorkbookCountsText(*counts).c_str(), write / read, PeakMb());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        MakeClass(std::string(argv[2]) + "/class30", 30, kRuns, kRows);
        MakeClass(std::string(argv[2]) + "/class120", 120, kRuns, kRows);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return Run(argv[2], nullptr);
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
        return Run(argv[2], argv[3]);
    std::fprintf(stderr, "usage: workbook_bench --make DIR | --read FOLDER | --write FOLDER OUT\n");
    return 2;
}
