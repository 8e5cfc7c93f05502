// Making a pupil's practice when the name is picked, from a long history: 400 results files of 20
// answers in the pupil's folder (made once in the temporary folder, PIKUNO_BENCH_DIR overrides it),
// over the 132 facts with answers up to 10.
//   Cold       the first practice of a session: every file read (from the page cache) and parsed
//   Cached     the next ones: the folder unchanged since, taken whole from the RecordsCache
//   NewRun     a run added since the last practice: the folder listed again, one file read
//   Choose     the choice alone, from runs in memory: what the records' figures cost beside the read
//   Fluency    what the records window and the report add a pupil where the practice is offered: the
//              facts as of today and the score at the end of last week, from runs in memory
#include "engine/formats/PracticeFile.h"
#include "engine/formats/ResultsFile.h"
#include "engine/records/FluencySheet.h"
#include "engine/records/Practice.h"
#include "tests/bench/PupilRuns.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kRuns = 400;
constexpr int kRows = 20;
constexpr Day kToday { 2025, 3, 14 };

std::string BenchFolder()
{
    const char* dir = std::getenv("PIKUNO_BENCH_DIR");
    return (dir != nullptr ? std::string(dir) : std::filesystem::temp_directory_path().string())
        + "/pikuno-bench-practice/";
}

// Two runs a school day, back from the day before today; the folder dated well before now, as a
// pupil's folder is between two practices, so that the cache may take it whole.
const std::string& PupilFolder()
{
    static const std::string folder = [] {
        const std::string path = BenchFolder();
        std::filesystem::create_directories(path);
        std::mt19937 random(400);
        for (int run = 0; run < kRuns; ++run) {
            const Day day = AddDays(kToday, -1 - run / 2 - run / 10 * 2);
            const std::string name
                = path + "kekka" + ResultsStamp({ day.year, day.month, day.day, 9 + run % 2 * 4, 30, 0 }) + ".csv";
            const std::string bytes = PupilRunBytes(random, kRows);
            std::error_code ec;
            if (std::filesystem::file_size(name, ec) != bytes.size())
                std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
        }
        const timespec old[2] = { { 1'700'000'000, 0 }, { 1'700'000'000, 0 } };
        ::utimensat(AT_FDCWD, path.c_str(), old, 0);
        return path;
    }();
    return folder;
}

PracticeSetup Setup()
{
    PracticeSetup setup;
    setup.facts = DefaultPracticeFacts();
    return setup;
}

void Cold(benchmark::State& state)
{
    const PracticeSetup setup = Setup();
    for (auto _ : state) {
        const Practice practice = PracticeOfFolder(PupilFolder(), setup, kToday);
        benchmark::DoNotOptimize(practice.items.data());
    }
}
BENCHMARK(Cold)->Unit(benchmark::kMillisecond);

void Cached(benchmark::State& state)
{
    const PracticeSetup setup = Setup();
    RecordsCache cache;
    PracticeOfFolder(PupilFolder(), setup, kToday, &cache);
    for (auto _ : state) {
        const Practice practice = PracticeOfFolder(PupilFolder(), setup, kToday, &cache);
        benchmark::DoNotOptimize(practice.items.data());
    }
    state.counters["files_read"] = static_cast<double>(cache.LastRead().read);
}
BENCHMARK(Cached)->Unit(benchmark::kMillisecond);

void NewRun(benchmark::State& state)
{
    const PracticeSetup setup = Setup();
    RecordsCache cache;
    PracticeOfFolder(PupilFolder(), setup, kToday, &cache);
    std::mt19937 random(1);
    const std::string added = PupilFolder() + "kekka" + ResultsStamp({ 2025, 3, 14, 8, 0, 0 }) + ".csv";
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(added, std::ios::binary | std::ios::trunc) << PupilRunBytes(random, kRows);
        state.ResumeTiming();
        const Practice practice = PracticeOfFolder(PupilFolder(), setup, kToday, &cache);
        benchmark::DoNotOptimize(practice.items.data());
        state.PauseTiming();
        std::filesystem::remove(added);
        state.ResumeTiming();
    }
    state.counters["files_read"] = static_cast<double>(cache.LastRead().read);
}
BENCHMARK(NewRun)->Unit(benchmark::kMillisecond);

void Choose(benchmark::State& state)
{
    const PracticeSetup setup = Setup();
    const std::vector<RunPtr> runs = *ReadRecords(PupilFolder());
    std::vector<const RunRecord*> history;
    for (const RunPtr& run : runs)
        history.push_back(run.get());
    for (auto _ : state) {
        const Practice practice = MakePractice(history, setup, kToday);
        benchmark::DoNotOptimize(practice.items.data());
    }
    state.counters["runs"] = static_cast<double>(history.size());
}
BENCHMARK(Choose)->Unit(benchmark::kMillisecond);

void Fluency(benchmark::State& state)
{
    const PracticeSetup setup = Setup();
    const std::vector<RunPtr> runs = *ReadRecords(PupilFolder());
    for (auto _ : state) {
        const PupilFluency pupil = FluencyOfPupil(runs, setup, kToday);
        benchmark::DoNotOptimize(pupil.score);
    }
    state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(Fluency)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
