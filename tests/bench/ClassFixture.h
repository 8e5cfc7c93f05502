#pragma once

// A class folder of generated pupils for the benchmarks: a run a day for each pupil, as a teacher's
// share holds them after a school year.
#include "engine/formats/ClassList.h"
#include "tests/bench/PupilRuns.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

inline std::string PupilName(int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "生徒%03d", n);
    return name;
}

// A run a day from 3 April 2023, at a time of the pupil's own.
inline LocalDateTime RunDay(int pupil, int run)
{
    using namespace std::chrono;
    const year_month_day day { sys_days { 2023y / April / 3 } + days { run } };
    return { static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
        static_cast<int>(static_cast<unsigned>(day.day())), 8 + pupil % 8, pupil % 60, 0 };
}

// Makes the class of `pupils`, each with `runs` results files of `rows` answers, unless it is there.
inline void MakeClass(const std::string& folder, int pupils, int runs, int rows)
{
    if (std::filesystem::exists(folder + "/" + kClassListName))
        return;
    std::filesystem::create_directories(folder);
    std::mt19937 random(11);
    std::vector<std::string> names;
    for (int p = 1; p <= pupils; ++p) {
        names.push_back(PupilName(p));
        const std::string pupil = PupilFolder(folder, names.back());
        std::filesystem::create_directories(pupil);
        for (int run = 0; run < runs; ++run)
            std::ofstream(pupil + "kekka" + ResultsStamp(RunDay(p, run)) + ".csv", std::ios::binary)
                << PupilRunBytes(random, rows);
    }
    // Last, so that a fixture cut short by an interruption is made again.
    WriteClassList(folder, names);
}
