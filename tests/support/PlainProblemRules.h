#pragma once

#include <algorithm>
#include <string>

// The reading rules of a problem line put plainly, field by field: what the tests and the fuzz
// target hold the program's byte-at-a-time reader against.

// True when the text holds at least one character and every character is an ASCII digit.
inline bool IsDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True when the text is exactly "+" or exactly "-".
inline bool IsOperator(const std::string& text) { return text == "+" || text == "-"; }
