#pragma once

#include "engine/base/Platform.h"

#include <cstdint>

// A uniform Fisher–Yates shuffle of `count` slots numbered from 0, drawn from the platform's
// generator (seed it first, as Start does): swap(i, j) exchanges two slots. The one shuffle of the
// program: the quiz table's problems, which keep their times and marks in place, and a drill's facts.
template <class Swap> void Shuffle(std::uint32_t count, Swap swap)
{
    for (std::uint32_t i = count; i > 1; --i)
        swap(i - 1, System().Draw(i));
}
