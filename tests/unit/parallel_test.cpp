/*
 * Checks how run_parallel divides the indices from 0 to count - 1 into half-open ranges and what
 * it does when a job throws. The division tests collect the ranges through one helper and compare
 * them in sorted order, since the threads may finish in any order. The exception tests use as many
 * threads as indices, so that each range holds one index and its start names it.
 */
#include "platform/parallel.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace spanrel {
namespace {

/// The ranges one call hands out, sorted by their start.
std::vector<std::pair<std::size_t, std::size_t>> ranges_of(std::size_t count, int threads) {
    // Jobs may run at the same time, and appending to a shared vector without a lock would be a
    // data race. The sort below takes no lock, so it relies on run_parallel returning only once
    // every job is done.
    std::mutex mutex;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    run_parallel(count, threads, [&](std::size_t first, std::size_t last) {
        const std::lock_guard<std::mutex> lock(mutex);
        ranges.emplace_back(first, last);
    });
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

TEST(Parallel, RangesCoverEveryIndexOnce) {
    struct Case {
        std::size_t count;
        int threads;
        std::size_t ranges; ///< how many ranges the job is called on
    };
    // The expected number of ranges is the smaller of count and threads, with a thread count below
    // 1 taken as 1: 3 indices on 7 threads give 3 ranges, 5 on -3 give 1, and 0 indices give none.
    const Case cases[] = {
        {0, 4, 0}, {1, 4, 1}, {5, 1, 1},  {5, 0, 1},      {5, -3, 1},
        {3, 7, 3}, {7, 7, 7}, {10, 3, 3}, {1000, 16, 16}, {100003, 7, 7},
    };
    for (const Case& c : cases) {
        const std::string context =
            std::to_string(c.count) + " indices on " + std::to_string(c.threads) + " threads";
        const auto ranges = ranges_of(c.count, c.threads);
        ASSERT_EQ(ranges.size(), c.ranges) << context;
        // The end of the ranges seen so far. A start above it would be a gap, a start below it an
        // overlap, and the check after the loop finds a missing tail.
        std::size_t next = 0;
        for (const auto& [first, last] : ranges) {
            EXPECT_EQ(first, next) << context;
            EXPECT_LT(first, last) << context << ": an empty range";
            next = last;
        }
        EXPECT_EQ(next, c.count) << context;
    }
}

TEST(Parallel, SameRangesEveryCall) {
    const auto once = ranges_of(12345, 7);
    // Repeated so that a division depending on thread timing has a chance to show.
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(ranges_of(12345, 7), once);
    }
}

TEST(Parallel, ExceptionReachesTheCallerAfterEveryRange) {
    // The first, a middle and the last range fail in turn.
    for (const std::size_t failing : {std::size_t{0}, std::size_t{3}, std::size_t{7}}) {
        // Elements of type int can be written by different threads without a lock; the packed bits
        // of a vector<bool> could not.
        std::vector<int> done(8, 0);
        try {
            run_parallel(8, 8, [&](std::size_t first, std::size_t last) {
                for (std::size_t k = first; k < last; ++k) {
                    done[k] = 1;
                }
                // Thrown after the marking, so the failing range too must show as done in the
                // final comparison.
                if (first == failing) {
                    throw std::runtime_error("range " + std::to_string(first));
                }
            });
            ADD_FAILURE() << "no exception from range " << failing;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "range " + std::to_string(failing));
        }
        EXPECT_EQ(done, std::vector<int>(8, 1)) << "range " << failing << " failing";
    }
}

TEST(Parallel, LowestRangesExceptionWins) {
    try {
        run_parallel(6, 6, [](std::size_t first, std::size_t) {
            // Four ranges throw, 2 to 5, in whatever order their threads reach this line; the
            // caller must still get the one from range 2.
            if (first >= 2) {
                throw std::runtime_error("range " + std::to_string(first));
            }
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "range 2");
    }
}

} // namespace
} // namespace spanrel
