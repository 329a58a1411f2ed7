// Asking the system to back a large store with large pages.
#pragma once

#include <cstddef>

namespace spanrel {

/// Tells the system that the `bytes` bytes at `data`, reserved but not yet
/// written, will be written through once: where it can, it backs them with
/// large pages, so that the first touch of each costs one fault per large
/// page rather than one per small page. Only whole large pages inside the
/// range are affected; what is stored there is not. Does nothing where the
/// system has no such advice (everywhere but Linux).
void advise_large_pages(void* data, std::size_t bytes);

} // namespace spanrel
