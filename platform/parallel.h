// Running one job over index ranges on several threads.
#pragma once

#include <cstddef>
#include <functional>

namespace spanrel {

/// Threads the parallel parts of a run use by default: one per core the
/// process may run on, at most 256; 1 where the build has no threads.
int machine_thread_count();

/// Calls `job(first, last)` on consecutive ranges that together cover
/// [0, count) exactly once: up to `thread_count` ranges of near-equal size,
/// the first on the calling thread and each other one on a thread of its
/// own. Returns once every range is done. An exception thrown by a range
/// reaches the caller after every thread has been joined; of several, the
/// one from the lowest range. A range whose thread cannot be started runs
/// on the calling thread. With `thread_count` 1 or less, in a build without
/// threads, or with `count` 0 or 1, the job runs on the calling thread alone.
/// The ranges depend on `count` and `thread_count` only, never on timing.
void run_parallel(std::size_t count, int thread_count,
                  const std::function<void(std::size_t first, std::size_t last)>& job);

} // namespace spanrel
