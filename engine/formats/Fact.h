#pragma once

// <string> before <compare>: moc, which reads the windows' headers and so this one, cannot read
// <compare> before a header that sets up the library's own macros.
#include <string>

#include <compare>
#include <cstdint>

// A problem as a drill knows it: 3,+,4. Not the quiz table's Problem, which is the slot of a run as
// designed (an operator of up to two characters as the reader stores it, the time and the first-try
// mark, in a table of 500): a Fact is the problem alone, small and ordered, as the records count it,
// a drill lists it and a results file names it. FactText and ProblemText write both alike.
struct Fact {
    char op = '+';
    std::int32_t left = 0;
    std::int32_t right = 0;
    auto operator<=>(const Fact&) const = default;
};

// "3+4", as the results file and the screen write a problem.
std::string FactText(const Fact& fact);
// What the problem comes to: 7 for 3+4.
std::int32_t FactAnswer(const Fact& fact);
