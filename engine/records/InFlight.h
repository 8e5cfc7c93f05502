#pragma once

#include <cstddef>
#include <functional>

// Many reads in flight at once: a school's file server answers each file operation after a few
// milliseconds, and answers many at a time, so a read of thousands of files waits for the share
// once for each batch rather than once for each file.

// Runs tasks 0 to count - 1 on up to `width` threads of their own, handed out in order. Before the
// task of each number that `checkEvery` divides (0 excepted) is handed out, `goOn` is asked with that
// number, never by two threads at once: false hands out no more. The tasks handed out are waited
// for either way; `worker` (0 to width - 1) tells a task which thread's scratch space is its own.
// Returns whether every task was handed out. What a task throws stops the hand-out and is thrown
// here once every task handed out has ended.
bool RunInFlight(std::size_t count, std::size_t width,
    const std::function<void(std::size_t task, std::size_t worker)>& task, std::size_t checkEvery = 0,
    const std::function<bool(std::size_t handedOut)>& goOn = {});
