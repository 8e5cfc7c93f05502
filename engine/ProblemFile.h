#pragma once

#include <cstdint>
#include <string>

// Reads the problem file at user.problemFile into the table and sets user.count. Invalid lines are
// skipped without a word; reading stops after the 500th stored problem. Returns false when the
// file could not be opened or a read failed (the lines stored before a failed read stay).
bool LoadProblems();

// True when the text holds at least one character and every character is an ASCII digit.
bool IsDigits(const std::string& text);

// True when the text is exactly "+" or exactly "-".
bool IsOperator(const std::string& text);

// Seeds the generator that ShuffleProblems draws from.
void SeedRandom(std::uint32_t seed);

// Mixes the problems of slots 1 to count (a uniform Fisher–Yates shuffle). First-try marks and
// times stay in their slots.
void ShuffleProblems();
