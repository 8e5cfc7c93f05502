#pragma once

#include "Platform.h"

#include <string>

// A platform whose clock, date, seed, folder and separator a test sets. File tests stay real.
class TestPlatform : public Platform {
public:
    std::int32_t monotonicMs = 0;
    LocalDateTime now { 2024, 3, 9, 14, 5, 7 };
    std::string programFolder = "/nonexistent/";
    std::uint32_t seed = 1;
    std::string separator = ".";

    std::int32_t MonotonicMs() const override { return monotonicMs; }
    LocalDateTime Now() const override { return now; }
    bool FileExists(const std::string& path) const override;
    std::string ProgramFolder() const override { return programFolder; }
    std::uint32_t ClockSeed() const override { return seed; }
    std::string DecimalSeparator() const override { return separator; }
};
