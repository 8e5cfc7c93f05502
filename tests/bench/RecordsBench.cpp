// The records window's reading on a long history: 10,000 results files of 45 rows each, read and
// summarised as the window does when it opens with every run selected. records-bench.sh sets it
// beside `cat` of the same files.
//   records_bench --make DIR     makes the files in DIR (kept when they are there already)
//   records_bench --read DIR     reads and summarises them once, and prints what it found
#include "engine/records/Figures.h"
#include "engine/records/Records.h"
#include "tests/bench/PupilRuns.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 10'000;
constexpr int kRows = 45;

// A run a day at 9:00 from 1 January 2000.
void Make(const std::string& dir)
{
    std::filesystem::create_directories(dir);
    std::mt19937 random(11);
    for (int day = 0; day < kFiles; ++day) {
        const int year = 2000 + day / 336;
        const int month = 1 + day / 28 % 12;
        const int date = 1 + day % 28;
        char name[64];
        std::snprintf(name, sizeof name, "/kekka%04d%02d%02d090000.csv", year, month, date);
        const std::string path = dir + name;
        if (std::filesystem::exists(path))
            continue;
        const std::string bytes = PupilRunBytes(random, kRows);
        std::ofstream(path, std::ios::binary) << bytes;
    }
}

int Read(const std::string& dir)
{
    const auto runs = ReadRecords(dir);
    if (!runs)
        return 1;
    std::vector<const RunRecord*> all;
    std::size_t unreadable = 0;
    for (const RunPtr& shared : *runs) {
        const RunRecord& run = *shared;
        if (!run.error.empty()) {
            ++unreadable;
            continue;
        }
        all.push_back(&run);
        Summarise({ &run }); // each row of the list
    }
    const RunSummary s = Summarise(all);
    const auto cells = FactCells(all, s.medianTenthsX2);
    std::printf("%zu runs (%zu unreadable), %d answers, first try %s, median %s s, %zu facts\n", runs->size(),
        unreadable, s.answered, PercentText(s).c_str(), MedianText(s, ".").c_str(), cells.size());
    return unreadable == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        Make(argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return Read(argv[2]);
    std::fprintf(stderr, "usage: records_bench --make DIR | --read DIR\n");
    return 2;
}
