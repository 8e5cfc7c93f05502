/*
 * Shares numbered tasks among threads through one counter, so a slow task holds up only its own
 * worker. Each worker takes a number, runs the task outside the lock and comes back until nothing
 * is handed out; the calling thread is worker 0. The mutex guards the counter, the stop flag and
 * the failure while the workers run.
 */
#include "engine/records/InFlight.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

bool RunInFlight(std::size_t count, std::size_t width,
    const std::function<void(std::size_t task, std::size_t worker)>& task, std::size_t checkEvery,
    const std::function<bool(std::size_t handedOut)>& goOn)
{
    std::mutex mutex;
    std::size_t next = 0;
    bool stopped = false;
    std::exception_ptr failure;
    // The next task's number, or nothing once there are none to hand out.
    const auto take = [&]() -> std::optional<std::size_t> {
        const std::lock_guard lock(mutex);
        if (stopped || next >= count)
            return std::nullopt;
        // Asked under the lock, so a slow goOn holds up every hand-out. With 10 tasks and
        // checkEvery at 4 it is asked at 4 and 8.
        if (checkEvery != 0 && next != 0 && next % checkEvery == 0 && goOn && !goOn(next)) {
            stopped = true;
            return std::nullopt;
        }
        return next++;
    };
    const auto work = [&](std::size_t worker) {
        while (const auto number = take()) {
            try {
                task(*number, worker);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                stopped = true;
            }
        }
    };
    const std::size_t threads = std::min(width, count);
    // A width of 0 also runs the tasks here.
    if (threads <= 1) {
        work(0);
    } else {
        std::vector<std::jthread> pool;
        pool.reserve(threads - 1);
        try {
            for (std::size_t w = 1; w < threads; ++w)
                pool.emplace_back(work, w);
        } catch (const std::system_error&) {
            // A system out of threads reads with those it gave.
        }
        work(0);
    }
    // The pool's threads were joined at the end of its block, so this needs no lock.
    if (failure)
        std::rethrow_exception(failure);
    return !stopped;
}
