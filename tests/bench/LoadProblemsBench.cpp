// LoadProblems on two 256 MiB files (many mixed lines, and one single line) and on a file of 500
// problems. The files are made once in the temporary folder (PIKUNO_BENCH_DIR overrides it) and
// kept, so that a whole-process load can be set beside `wc -l` on the same file:
//   engine_bench --make-files      makes the files and prints their paths
//   engine_bench --load PATH       loads PATH once and prints the outcome and the count
#include "engine/formats/ProblemFile.h"
#include "engine/quiz/LoadProblems.h"
#include "engine/quiz/QuizState.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

constexpr std::size_t kFileSize = 256u << 20;

std::string BenchDir()
{
    const char* dir = std::getenv("PIKUNO_BENCH_DIR");
    return dir != nullptr ? dir : std::filesystem::temp_directory_path().string();
}

// Writes the file of `size` bytes unless it is already there at that size.
std::string MakeFile(
    const std::string& name, const std::string& unit, char pad, const std::string& tail, std::size_t size = kFileSize)
{
    const std::string path = BenchDir() + "/" + name;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == size)
        return path;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::size_t written = 0;
    std::string block;
    while (block.size() < (1u << 20) && block.size() + unit.size() + tail.size() <= size)
        block += unit;
    while (written + block.size() + tail.size() <= size) {
        out << block;
        written += block.size();
    }
    std::string rest;
    while (written + rest.size() + unit.size() + tail.size() <= size)
        rest += unit;
    rest.append(size - written - rest.size() - tail.size(), pad);
    out << rest << tail;
    return path;
}

// Mixed lines: most are invalid in one way or another, or fail only the range test; a valid
// problem stands once in every megabyte, so the 500-problem limit is not reached.
std::string MixedFile()
{
    const std::string invalid = "9,+,5\r\n3, +,4\r\n12,-,30\r\nleft,op,right\r\n7,x,1\r\n"
                                "0000000123,-,0000000200\r\n1,+,2,\r\n\r\n3,+,\r\n2147483648,-,2147483647\r\n";
    std::string unit;
    while (unit.size() < (1u << 20) - 16)
        unit += invalid;
    unit += "3,+,4\r\n";
    return MakeFile("pikuno-bench-mixed.csv", unit, '\n', "");
}

// One line of 256 MiB: a valid problem whose first number has that many leading zeros.
std::string SingleLineFile() { return MakeFile("pikuno-bench-line.csv", std::string(4096, '0'), '0', "3,+,4"); }

// What a teacher writes: 500 problems, CR LF.
constexpr std::size_t kProblemLines = 500;
std::string ProblemsFile()
{
    const std::string unit = "3,+,4\r\n10,-,3\r\n";
    return MakeFile("pikuno-bench-500.csv", unit, '\n', "", unit.size() * kProblemLines / 2);
}

void Load(benchmark::State& state, const std::string& path, std::size_t size, int expectedCount)
{
    user.problemFile = path;
    for (auto _ : state) {
        if (LoadProblems().outcome != LoadOutcome::Loaded || user.count != expectedCount) {
            state.SkipWithError("unexpected load result");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadMixedLines(benchmark::State& state) { Load(state, MixedFile(), kFileSize, 255); }

void BM_LoadSingleLine(benchmark::State& state) { Load(state, SingleLineFile(), kFileSize, 1); }

void BM_Load500Problems(benchmark::State& state)
{
    const std::string path = ProblemsFile();
    Load(state, path, std::filesystem::file_size(path), kProblemLines);
}

BENCHMARK(BM_LoadSingleLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadMixedLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Load500Problems)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

const char* OutcomeName(LoadOutcome outcome)
{
    switch (outcome) {
    case LoadOutcome::Loaded:
        return "loaded";
    case LoadOutcome::NoProblems:
        return "no problems";
    case LoadOutcome::Unreadable:
        return "unreadable";
    case LoadOutcome::Cancelled:
        break;
    }
    return "cancelled";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--make-files") == 0) {
        for (const std::string& path : { MixedFile(), SingleLineFile(), ProblemsFile() })
            std::printf("%s\n", path.c_str());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0) {
        user.problemFile = argv[2];
        const LoadOutcome outcome = LoadProblems().outcome;
        std::printf("%s: %d problems\n", OutcomeName(outcome), user.count);
        return outcome == LoadOutcome::Loaded ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
