#pragma once

#include <cstdint>

// The classes of the 64 bytes of a window of the problem file, as bit masks (bit i stands for
// byte i), and what follows from them for the lines that lie whole in the window.
struct WindowMasks {
    std::uint64_t lf = 0;  // only LFs inside the data read
    std::uint64_t cr = 0;
    std::uint64_t bad = 0;  // bytes that spoil their line
    std::uint64_t stop = 0;  // a CR that does not end its line, or a Ctrl-Z that starts one
    std::uint64_t triple = 0;  // a comma, "+" or "-", a comma, with a digit on either side
};

// Classifies the 64 bytes at p, of which those before `end` are data; p starts a line.
using ClassifyFunction = WindowMasks (*)(const char* p, const char* end);
WindowMasks ClassifyWindowSse2(const char* p, const char* end);
WindowMasks ClassifyWindowAvx2(const char* p, const char* end);

// Has LoadProblems use the given classifier (nullptr: the widest the processor has), so that tests
// can run each one.
void UseWindowClassifier(ClassifyFunction classify);
