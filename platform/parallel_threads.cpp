#include "platform/parallel.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace spanrel {

int machine_thread_count() {
    unsigned cores = std::thread::hardware_concurrency();
#ifdef __linux__
    // The cores this process may run on (taskset, a container's limit),
    // which the count of the machine's cores does not see.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        cores = static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    return cores == 0 ? 1 : static_cast<int>(cores < 256u ? cores : 256u);
}

void run_parallel(std::size_t count, int thread_count,
                  const std::function<void(std::size_t first, std::size_t last)>& job) {
    const std::size_t parts =
        thread_count < 1 ? 1 : std::min(count, static_cast<std::size_t>(thread_count));
    if (parts <= 1) {
        if (count > 0) {
            job(0, count);
        }
        return;
    }
    // One slot per range for what it threw.
    std::vector<std::exception_ptr> failures(parts);
    const auto run_range = [&](std::size_t part) {
        try {
            job(count * part / parts, count * (part + 1) / parts);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    std::size_t started = 1; // ranges 1 .. started-1 have a thread
    for (; started < parts; ++started) {
        try {
            threads.emplace_back(run_range, started);
        } catch (const std::system_error&) {
            break; // no thread to be had: the ranges left run here
        } catch (const std::bad_alloc&) {
            break; // no room for a thread's own state: the same
        }
    }
    run_range(0);
    // Whatever no thread took, this one runs.
    for (std::size_t part = started; part < parts; ++part) {
        run_range(part);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

} // namespace spanrel
