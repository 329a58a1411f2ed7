#include "platform/large_pages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace spanrel {

void advise_large_pages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The large page of x86-64 and of most 64-bit Arm kernels; where the
    // kernel's is larger, the advice covers fewer of them or none.
    constexpr std::uintptr_t k_large_page = std::uintptr_t{1} << 21;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + k_large_page - 1) & ~(k_large_page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(k_large_page - 1);
    if (first < last) {
        // Advice only: a kernel without transparent large pages refuses it,
        // and the store works the same.
        // NOLINTNEXTLINE(performance-no-int-to-ptr): madvise takes the aligned address.
        static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
    }
#endif
}

} // namespace spanrel
