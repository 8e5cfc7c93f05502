/*
 * Holds the one global quiz record and the problem table, where slot n lives at array index n - 1.
 */
#include "engine/quiz/QuizState.h"

#include <stdexcept>

userj user;

Problem& ProblemTable::operator[](int slot)
{
    if (slot < 1 || slot > kCapacity)
        throw std::out_of_range("problem slot " + std::to_string(slot));
    return m_slots[static_cast<std::size_t>(slot - 1)];
}

// Goes through the other overload for its range check; that overload changes nothing in the table.
const Problem& ProblemTable::operator[](int slot) const { return const_cast<ProblemTable&>(*this)[slot]; }

std::string ProblemText(const Problem& problem)
{
    return std::to_string(problem.left) + problem.op + std::to_string(problem.right);
}

std::int32_t ResultOf(const Problem& problem)
{
    if (problem.op == "+")
        return problem.left + problem.right;
    if (problem.op == "-")
        return problem.left - problem.right;
    return 0;
}

void ResetQuizState() { user = userj {}; }
