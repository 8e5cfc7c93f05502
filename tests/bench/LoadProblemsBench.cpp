// LoadProblems on two 256 MiB files: many mixed lines, and one single line. The files are made
// once in the temporary folder (PIKUNO_BENCH_DIR overrides it) and kept for a comparison with
// `wc -l` on the same file, which this program prints.
#include "ProblemFile.h"
#include "QuizState.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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

// Writes the file unless it is already there at full size.
std::string MakeFile(const std::string& name, const std::string& unit, char pad, const std::string& tail)
{
    const std::string path = BenchDir() + "/" + name;
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) == kFileSize)
        return path;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::size_t written = 0;
    std::string block;
    while (block.size() < (1u << 20))
        block += unit;
    while (written + block.size() + tail.size() <= kFileSize) {
        out << block;
        written += block.size();
    }
    std::string rest;
    while (written + rest.size() + unit.size() + tail.size() <= kFileSize)
        rest += unit;
    rest.append(kFileSize - written - rest.size() - tail.size(), pad);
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
std::string SingleLineFile()
{
    return MakeFile("pikuno-bench-line.csv", std::string(4096, '0'), '0', "3,+,4");
}

void Load(benchmark::State& state, const std::string& path, int expectedCount)
{
    user.problemFile = path;
    for (auto _ : state) {
        if (!LoadProblems() || user.count != expectedCount) {
            state.SkipWithError("unexpected load result");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_LoadMixedLines(benchmark::State& state)
{
    Load(state, MixedFile(), 255);
}

void BM_LoadSingleLine(benchmark::State& state)
{
    Load(state, SingleLineFile(), 1);
}

BENCHMARK(BM_LoadSingleLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadMixedLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
