/*
 * Holds the one `user` state that the quiz code shares, with problem slots counted from 1 and
 * checked on each access.
 */
#include "QuizState.h"

#include <stdexcept>

userj user;

Problem& ProblemTable::operator[](int slot)
{
    if (slot < 1 || slot > kCapacity)
        throw std::out_of_range("problem slot " + std::to_string(slot));
    return m_slots[static_cast<std::size_t>(slot - 1)];
}

const Problem& ProblemTable::operator[](int slot) const
{
    return const_cast<ProblemTable&>(*this)[slot];
}

void ResetQuizState()
{
    user = userj {};
}
