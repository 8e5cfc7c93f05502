// The records window opening on a class, and on a whole school's share: 200 results files of 45 rows
// for each pupil, read and summarised as the window does (a row of figures a pupil over every run,
// and the class grid with every pupil chosen). class-records-bench.sh sets it beside `cat` of the
// same files.
//   class_records_bench --make DIR       makes DIR/class (30 pupils) and DIR/school (600 pupils),
//                                        kept when they are there already
//   class_records_bench --make-class DIR makes DIR/class alone (the slow-share benchmark's)
//   class_records_bench --read FOLDER    reads and summarises a class folder once, and prints what
//                                        it found and the peak memory
//   class_records_bench --reread FOLDER [ROUNDS]
//                                        reads it whole, then again after 30 new files appear, each
//                                        round, through the cache the window keeps between reads
#include "engine/formats/ClassList.h"
#include "engine/records/ClassRecords.h"
#include "engine/records/ClassSheet.h"
#include "tests/bench/ClassFixture.h"
#include "tests/bench/Measure.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 200;
constexpr int kRows = 45;
constexpr int kNewFiles = 30;

// What the window does on opening, or on reading again after an earlier sheet: read, a row a
// pupil (again only where a pupil's runs changed), the grid with every pupil chosen.
struct Opened {
    ClassSheet sheet;
    std::size_t runs = 0;
    std::int64_t answers = 0;
    std::size_t facts = 0;
};

Opened Open(const std::string& folder, RecordsCache* cache, const ClassSheet* earlier)
{
    auto records = ReadClassRecords(folder, {}, cache);
    Opened opened { SheetOf(std::make_shared<const ClassRecords>(std::move(records.value())), {}, earlier).value() };
    std::vector<NamedFigures> all;
    for (std::size_t i = 0; i < opened.sheet.rows.size(); ++i) {
        all.push_back({ &opened.sheet.records->pupils[i].name, &opened.sheet.rows[i] });
        opened.runs += opened.sheet.records->pupils[i].runs.size();
        opened.answers += opened.sheet.rows[i].summary.answered;
    }
    opened.facts = ClassFactCells(all).size();
    return opened;
}

int Read(const std::string& folder)
{
    const auto start = std::chrono::steady_clock::now();
    const Opened opened = Open(folder, nullptr, nullptr);
    const double ms = MsSince(start);
    std::printf("%zu pupils, %zu runs, %lld answers, %zu facts in %.0f ms; peak memory %.1f MB\n",
        opened.sheet.rows.size(), opened.runs, static_cast<long long>(opened.answers), opened.facts, ms, PeakMb());
    return 0;
}

int Reread(const std::string& folder, int rounds)
{
    std::mt19937 random(7);
    for (int round = 0; round < rounds; ++round) {
        RecordsCache cache;
        auto start = std::chrono::steady_clock::now();
        const Opened first = Open(folder, &cache, nullptr);
        const double full = MsSince(start);
        const RecordsCache::Counts fullRead = cache.LastRead();
        std::vector<std::string> added;
        for (int i = 0; i < kNewFiles; ++i) {
            const int pupil = 1 + i * 7 % 30;
            added.push_back(
                PupilFolder(folder, PupilName(pupil)) + "kekka" + ResultsStamp(RunDay(pupil, kRuns + i)) + ".csv");
            std::ofstream(added.back(), std::ios::binary) << PupilRunBytes(random, kRows);
        }
        start = std::chrono::steady_clock::now();
        const Opened again = Open(folder, &cache, &first.sheet);
        const double ms = MsSince(start);
        const RecordsCache::Counts& counts = cache.LastRead();
        std::printf("full read %.0f ms (%zu runs, %zu files read); after %d new files %.0f ms (%zu runs, %zu files "
                    "read, %zu kept, %zu folders looked into): %.1f %%\n",
            full, first.runs, fullRead.read, kNewFiles, ms, again.runs, counts.read, counts.kept, counts.listed,
            100.0 * ms / full);
        for (const std::string& path : added)
            std::filesystem::remove(path);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        MakeClass(std::string(argv[2]) + "/class", 30, kRuns, kRows);
        MakeClass(std::string(argv[2]) + "/school", 600, kRuns, kRows);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--make-class") == 0) {
        MakeClass(std::string(argv[2]) + "/class", 30, kRuns, kRows);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0)
        return Read(argv[2]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--reread") == 0)
        return Reread(argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    std::fprintf(stderr,
        "usage: class_records_bench --make DIR | --make-class DIR | --read FOLDER | --reread FOLDER [ROUNDS]\n");
    return 2;
}
