// The operating system's half of the surface file: what the open step finds
// under the name, and the handle operations. One implementation a system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace spanrel::native {

struct SurfaceTarget {
    enum class Kind {
        refused, ///< cannot be written: "Can't create file"
        regular, ///< an existing regular file that may be replaced
        missing, ///< no file yet
        stream,  ///< a device, a pipe or the console's file, open in `handle`
    };
    Kind kind = Kind::refused;
    std::filesystem::path path;  ///< regular, missing: the file a rename replaces or makes
    std::intptr_t handle = -1;   ///< stream: the open handle
    unsigned permissions = 0666; ///< regular: the old file's permission bits (POSIX)
};

/// The file that `path` finally names: symbolic links are followed to their

/// The file that `path` finally names: symbolic links are followed to their
/// last target, which need not exist. False for a loop of links.
bool final_target(std::filesystem::path path, std::filesystem::path& result);

/// What the open step finds under the surface file's name.
SurfaceTarget examine_surface(const std::filesystem::path& name);

/// Creates `path`, which must not exist yet, for the target's new content.
/// `taken` tells a name in use from any other failure.
std::intptr_t create_exclusive(const std::filesystem::path& path, const SurfaceTarget& target,
                               bool& taken);

/// Writes all `count` bytes; false on failure.
bool write_bytes(std::intptr_t handle, const char* bytes, std::size_t count);

/// Asks the system to start writing `length` bytes at `offset` to the disk
/// now, while the rest of the file is still being formatted, so that the sync
/// before the rename has less left to wait for. Only a hint.
void start_writeback(std::intptr_t handle, std::uint64_t offset, std::uint64_t length);

/// Closes the handle, first syncing the file to the disk when `to_disk`.
bool close_file(std::intptr_t handle, bool to_disk);

/// Puts the complete temporary file in place of `target`.
bool put_in_place(const std::filesystem::path& temporary, const std::filesystem::path& target,
                  bool target_exists);

} // namespace spanrel::native
