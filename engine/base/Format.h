#pragma once

#include <cstdint>
#include <string>

// Seconds with one decimal from a whole number of milliseconds, halves rounded up: 1250 ms gives
// "1.3", 1249 gives "1.2", 49 gives "0.0". The status bar shows this.
std::string FormatTenthsFromMs(std::int64_t ms, const std::string& separator);

// A stored time in the pattern "0.0": the single-precision value widened unchanged, rounded half
// away from zero on its decimal expansion to 18 significant digits. 350 ms is stored as
// 0.349999994... and gives "0.3" here, while the status bar showed "0.4" for the same answer.
std::string FormatSeconds(float seconds, const std::string& separator);
