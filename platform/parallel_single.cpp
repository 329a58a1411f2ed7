// A build without threads (WebAssembly without pthreads): every job runs on
// the calling thread.
#include "platform/parallel.h"

namespace spanrel {

int machine_thread_count() {
    return 1;
}

void run_parallel(std::size_t count, int /*thread_count*/,
                  const std::function<void(std::size_t first, std::size_t last)>& job) {
    if (count > 0) {
        job(0, count);
    }
}

} // namespace spanrel
