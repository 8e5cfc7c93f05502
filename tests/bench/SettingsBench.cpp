// LoadSettings and SaveSettings on a typical settings file (the program's seven lines among a few
// sections of other programs), on files of exactly 1 MiB, the largest that is read, and on what is
// not read: a file one byte over, a sparse 64 MiB file, /dev/zero and a FIFO. Only the public
// settings calls are used, so that the same source measures any version of the reader.
//
// Each case reports its peak memory (the high-water mark is reset before it runs, so earlier cases
// do not count), how much that is above the memory in use when it started, and whether the load
// read the file (`read`: 1 when it gave the file's values, 0 for the defaults) or the save
// replaced it (`saved`: 0 when it was refused). The files are made afresh in a folder under the
// temporary folder (PIKUNO_BENCH_DIR overrides it).
#include "engine/base/Platform.h"
#include "engine/quiz/QuizState.h"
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

// The program's two sections as a save of ("/home/sensei/足し算.csv", kanji, output) writes them,
// so that a save leaves the file as it is and every round of a save case starts from the same file.
const std::string kOurs = "[File]\r\nini=/home/sensei/\x91\xAB\x82\xB5\x8E\x5A.csv\r\n[Setting]\r\nkanji=1\r\n"
                          "output=1\r\nshuffle=0\r\ncolor=0\r\n";

bool Save()
{
    try {
        SaveSettings("/home/sensei/足し算.csv", true, true, false, false);
    } catch (const SettingsError&) {
        return false;
    }
    return true;
}

// A program folder of its own for the case, its settings file made afresh by `make`.
std::string Folder(const std::string& name, void (*make)(const std::string& path))
{
    const char* base = std::getenv("PIKUNO_BENCH_DIR");
    const std::string folder = (base != nullptr ? fs::path(base) : fs::temp_directory_path()).string()
        + "/pikuno-bench-settings/" + name + "/";
    fs::remove_all(folder);
    fs::create_directories(folder);
    make(folder + "pikuno.ini");
    return folder;
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sections of other programs around the program's own, as a settings folder shared with them.
void MakeTypical(const std::string& path)
{
    Write(path,
        "; 数遊帳 and the class tools\r\n[Window]\r\nleft=120\r\ntop=80\r\nwidth=640\r\nheight=480\r\n\r\n" + kOurs
            + "\r\n[Recent]\r\nfile1=/home/sensei/\x88\xF8\x82\xAB\x8E\x5A.csv\r\nfile2=/home/sensei/mix.csv\r\n"
              "file3=/media/usb/drill.csv\r\n\r\n[Printer]\r\nname=\"Office printer\"\r\ncopies=2\r\n");
}

// The lines `line` makes, as many as fit, with the program's sections at the end, where a reader
// finds them last, and a comment line between them that makes the file exactly 1 MiB.
std::string OneMiBOf(std::string (*line)(int n))
{
    std::string bytes;
    bytes.reserve(kMiB);
    for (int n = 0;; ++n) {
        const std::string next = line(n);
        if (bytes.size() + next.size() + kOurs.size() + 4 > kMiB)
            break;
        bytes += next;
    }
    bytes += ";" + std::string(kMiB - bytes.size() - kOurs.size() - 3, '-') + "\r\n";
    return bytes + kOurs;
}

// About 40,000 key lines of other programs, a section for every hundred.
void MakeKeyLines(const std::string& path)
{
    Write(path, OneMiBOf([](int n) {
        const std::string key = "entry" + std::to_string(n) + "=some value " + std::to_string(n) + "\r\n";
        return n % 100 == 0 ? "[Tool" + std::to_string(n / 100) + "]\r\n" + key : key;
    }));
}

// 1 MiB of empty lines: over a million lines, the most a file that is read can hold.
void MakeEmptyLines(const std::string& path)
{
    Write(path, OneMiBOf([](int) { return std::string("\n"); }));
}

// One byte more than the largest file that is read.
void MakeOver1MiB(const std::string& path)
{
    Write(path, kOurs + "; " + std::string(kMiB + 1 - kOurs.size() - 4, 'x') + "\r\n");
}

void MakeSparse64MiB(const std::string& path)
{
    Write(path, kOurs);
    fs::resize_file(path, 64 * kMiB);
}

void MakeDevZero(const std::string& path) { fs::create_symlink("/dev/zero", path); }

void MakeFifo(const std::string& path) { ::mkfifo(path.c_str(), 0644); }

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

struct Case {
    const char* name;
    void (*make)(const std::string& path);
};

// Times `body` on the case's file, with the memory counters around it; `body` returns whether
// the file was read (a load) or replaced (a save).
template <class Body> void Measured(benchmark::State& state, const Case& c, const char* what, Body body)
{
    Bench().folder = Folder(c.name, c.make);
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark of this process
    const long before = StatusKiB("VmRSS:");
    bool done = false;
    for (auto _ : state)
        done = body();
    const long peak = StatusKiB("VmHWM:");
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["above_start_MiB"] = static_cast<double>(peak - before) / 1024.0;
    state.counters[what] = done ? 1 : 0;
}

void BM_Load(benchmark::State& state, const Case& c)
{
    Measured(state, c, "read", [] {
        user.kanji = false;
        LoadSettings();
        return user.kanji;
    });
}

void BM_Save(benchmark::State& state, const Case& c) { Measured(state, c, "saved", Save); }

const Case kTypical { "typical", MakeTypical };
const Case kKeyLines { "key-lines-1MiB", MakeKeyLines };
const Case kEmptyLines { "empty-lines-1MiB", MakeEmptyLines };
const Case kOver1MiB { "over-1MiB", MakeOver1MiB };
const Case kSparse64MiB { "sparse-64MiB", MakeSparse64MiB };
const Case kDevZero { "dev-zero", MakeDevZero };
const Case kFifo { "fifo", MakeFifo };

BENCHMARK_CAPTURE(BM_Load, Typical, kTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Save, Typical, kTypical)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, KeyLines1MiB, kKeyLines)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Save, KeyLines1MiB, kKeyLines)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, EmptyLines1MiB, kEmptyLines)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Save, EmptyLines1MiB, kEmptyLines)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, Over1MiB, kOver1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Save, Over1MiB, kOver1MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, Sparse64MiB, kSparse64MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, DevZero, kDevZero)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Save, DevZero, kDevZero)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, Fifo, kFifo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Save, Fifo, kFifo)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
