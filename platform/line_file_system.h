// The operating system's half of a line file: opening it for reading and
// reading its bytes. One implementation a system (line_file_posix.cpp,
// line_file_windows.cpp); the handle operations are surface_file_system.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace spanrel::native {

/// A line file open for reading.
struct ReadTarget {
    std::intptr_t handle = -1;
    bool regular = false;   ///< a regular file, whose size is known
    std::uint64_t size = 0; ///< regular: its size when opened
    /// The file's identity: the same two numbers for the same file however
    /// it is named (device and inode; volume serial number and file index).
    std::uint64_t device = 0;
    std::uint64_t file_id = 0;
};

/// Opens `path` for reading; a folder is refused. False on failure, the
/// cause in last_error().
bool open_for_reading(const std::filesystem::path& path, ReadTarget& target);

/// Reads up to `count` bytes: their number, 0 at the end, -1 on failure.
std::ptrdiff_t read_bytes(std::intptr_t handle, char* bytes, std::size_t count);

} // namespace spanrel::native
