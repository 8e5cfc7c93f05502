// LoadSettings and SaveSettings on the settings files that once hung or exhausted the program, and
// on the largest files it still reads. Each case reports its peak memory (the high-water mark is
// reset before it runs, so earlier cases do not count) and how much that is above the memory in
// use when it started. The files are made once in a folder under the temporary folder
// (PIKUNO_BENCH_DIR overrides it) and kept.
#include "engine/Platform.h"
#include "engine/QuizState.h"
#include "settings/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMiB = 1u << 20;
constexpr std::size_t kLimit = 64 * kMiB;

class BenchPlatform : public SystemPlatform {
public:
    std::string folder;
    std::string ProgramFolder() const override { return folder; }
};

BenchPlatform& Bench()
{
    static BenchPlatform platform;
    static ScopedPlatform scoped(platform);
    return platform;
}

std::string BenchDir()
{
    const char* dir = std::getenv("PIKUNO_BENCH_DIR");
    return (dir != nullptr ? fs::path(dir) : fs::temp_directory_path()).string() + "/pikuno-bench-settings/";
}

// A program folder of its own for each case, with its settings file made by `make` unless a file
// of the same size is there from an earlier run.
std::string Folder(const std::string& name, std::uintmax_t size, void (*make)(const std::string& path))
{
    const std::string folder = BenchDir() + name + "/";
    fs::create_directories(folder);
    std::error_code ec;
    if (fs::file_size(folder + "pikuno.ini", ec) != size || ec) {
        fs::remove(folder + "pikuno.ini", ec);
        make(folder + "pikuno.ini");
    }
    return folder;
}

// Writes head, then `fill` repeated up to `size` bytes in all, then tail.
void WriteFile(const std::string& path, const std::string& head, char fill, std::size_t size, const std::string& tail)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    const std::string block(kMiB, fill);
    std::size_t left = size - head.size() - tail.size();
    while (left > 0) {
        const std::size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    out << tail;
}

// Writes head, then whole lines up to `size` bytes in all with the tail, LFs to make up the
// rest, then the tail.
void WriteLines(const std::string& path, const std::string& head, const std::string& line, std::size_t size,
    const std::string& tail)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << head;
    std::string block;
    while (block.size() + line.size() <= kMiB)
        block += line;
    std::size_t written = head.size();
    while (written + block.size() + tail.size() <= size) {
        out << block;
        written += block.size();
    }
    while (written + line.size() + tail.size() <= size) {
        out << line;
        written += line.size();
    }
    out << std::string(size - written - tail.size(), '\n') << tail;
}

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == field) {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return -1;
}

// Runs `body` in the loop with the memory counters around it.
template <class Body> void Measured(benchmark::State& state, const std::string& folder, Body body)
{
    Bench().folder = folder;
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark of this process
    const long before = StatusKiB("VmRSS:");
    for (auto _ : state) {
        if (!body()) {
            state.SkipWithError("unexpected result");
            return;
        }
    }
    const long peak = StatusKiB("VmHWM:");
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["above_start_MiB"] = static_cast<double>(peak - before) / 1024.0;
}

bool LoadGivesKanji(bool kanji)
{
    user.kanji = !kanji;
    LoadSettings();
    return user.kanji == kanji;
}

bool SaveIsRefused()
{
    try {
        SaveSettings("/saved.csv", true, true, false, false);
    } catch (const SettingsError&) {
        return true;
    }
    return false;
}

struct LoadCase {
    const char* folder;
    std::uintmax_t size; // the file is made again when it has another size (or is no regular file)
    void (*make)(const std::string& path);
    bool kanji; // what the load must give
};

void BM_Load(benchmark::State& state, const LoadCase& c)
{
    Measured(state, Folder(c.folder, c.size, c.make), [&] { return LoadGivesKanji(c.kanji); });
}

// A value of 64 MiB for a key that is read: every byte of it goes through the value's rules.
const LoadCase kLongValue { "long-value", kLimit,
    [](const std::string& path) { WriteFile(path, "[Setting]\r\nkanji=", '1', kLimit, "\r\n"); }, false };
// A comment of 64 MiB between two keys that are read.
const LoadCase kLongComment { "long-comment", kLimit,
    [](const std::string& path) { WriteFile(path, "[Setting]\r\n; ", 'x', kLimit, "\r\nkanji=1\r\n"); }, true };
// 64 MiB of empty lines: 67 million lines, each once a record in memory.
const LoadCase kEmptyLines { "empty-lines", kLimit,
    [](const std::string& path) { WriteLines(path, "[Setting]\r\nkanji=1\r\n", "\n", kLimit, ""); }, true };
// 64 MiB of short key lines in a section that is read: each key name is looked at.
const LoadCase kKeyLines { "key-lines", kLimit,
    [](const std::string& path) { WriteLines(path, "[Setting]\r\n", "x=1\r\n", kLimit, "kanji=1\r\n"); }, true };
// The cases that once hung the program or took seconds and gigabytes: now not read at all.
void MakeLine100MB(const std::string& path)
{
    WriteFile(path, "[Setting]\r\nkanji=1\r\n; ", 'x', 100'000'000u, "\r\n");
}
const LoadCase kLine100MB { "line-100MB", 100'000'000u, MakeLine100MB, false };
const LoadCase kDevZero { "dev-zero", 0, [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
    false };
const LoadCase kFifo { "fifo", 0, [](const std::string& path) { ::mkfifo(path.c_str(), 0644); }, false };

// A save that keeps a 64 MiB line: it is copied into the new file a piece at a time, and synced.
void BM_SaveLongComment(benchmark::State& state)
{
    const std::string folder = BenchDir() + "save-long-comment/";
    fs::create_directories(folder);
    WriteFile(folder + "pikuno.ini", "; ", 'x', kLimit - 256, "\r\n");
    Measured(state, folder, [] {
        SaveSettings("/saved.csv", true, true, false, false);
        return true;
    });
}

void BM_SaveLine100MB(benchmark::State& state)
{
    Measured(state, Folder(kLine100MB.folder, kLine100MB.size, kLine100MB.make), [] { return SaveIsRefused(); });
}

BENCHMARK_CAPTURE(BM_Load, LongValue, kLongValue)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, LongComment, kLongComment)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, EmptyLines, kEmptyLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, KeyLines, kKeyLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Line100MB, kLine100MB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, DevZero, kDevZero)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, Fifo, kFifo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLongComment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLine100MB)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
