#pragma once

#include "engine/base/Platform.h"

#include <string>

// A platform whose clock, date, seed, folder and separator a test sets. File tests stay real.
class TestPlatform : public Platform {
public:
    std::int32_t monotonicMs = 0;
    LocalDateTime now { 2024, 3, 9, 14, 5, 7 };
    std::string programFolder = "/nonexistent/";
    // Set for the installed layout; each empty one is the program folder, as in the portable layout.
    Folders folders;
    std::uint32_t seed = 1;
    std::string separator = ".";

    std::int32_t MonotonicMs() const override { return monotonicMs; }
    // Sleeps no time: the clock moves on by as much, and the waits are counted.
    void SleepMs(std::int32_t ms) override
    {
        monotonicMs += ms;
        ++sleeps;
    }
    int sleeps = 0;
    LocalDateTime Now() const override { return now; }
    bool FileExists(const std::string& path) const override;
    std::string ProgramFolder() const override { return programFolder; }
    std::string DataFolder() const override { return Or(folders.data); }
    std::string SettingsFolder() const override { return Or(folders.settings); }
    std::string ResultsFolder() const override { return Or(folders.results); }
    std::uint32_t ClockSeed() const override { return seed; }
    std::string DecimalSeparator() const override { return separator; }

private:
    const std::string& Or(const std::string& folder) const { return folder.empty() ? programFolder : folder; }
};
