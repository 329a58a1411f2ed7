// The operating system's half of the surface file: what the open step finds
// under the surface file's name, the folder its temporary file is made in,
// and the handle operations, which line files use too. One implementation a
// system (surface_file_posix.cpp, surface_file_windows.cpp). Reading a line
// file is line_file_system.h; the removal of the temporary file at a signal
// is signal_removal.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace spanrel::native {

struct SurfaceTarget {
    enum class Kind {
        refused, ///< cannot be written: "Can't create file"
        regular, ///< an existing regular file that may be replaced
        missing, ///< no file yet
        stream,  ///< a device or a pipe, open in `handle`
        console, ///< the regular file standard output or standard error goes to
    };
    Kind kind = Kind::refused;
    std::filesystem::path path;  ///< regular, missing: the file a rename replaces or makes
    std::intptr_t handle = -1;   ///< stream: the open handle
    unsigned permissions = 0666; ///< regular: the old file's permission bits (POSIX)
    long long owner = -1;        ///< regular: the old file's owner (POSIX), -1 unknown
    long long group = -1;        ///< regular: the old file's group (POSIX), -1 unknown
};

/// The system's code of the last failure of the calling thread (errno, or
/// GetLastError on Windows), read right after a call that failed.
int last_error();

/// The file that `path` finally names: symbolic links are followed to their
/// last target, which need not exist. False for a loop of links.
bool final_target(std::filesystem::path path, std::filesystem::path& result);

/// What the open step finds under the surface file's name. A refused name
/// leaves its cause in last_error().
SurfaceTarget examine_surface(const std::filesystem::path& name);

/// The folder a temporary file is made in. On POSIX systems it is held open,
/// and the temporary file is made, renamed and removed relative to it: a
/// path as long as the system allows still takes the temporary name, and a
/// folder moved during the run still has its temporary file removed.
struct Folder {
    std::intptr_t handle = -1;  ///< POSIX: the open folder; Windows: unused
    std::filesystem::path path; ///< the folder as named when opened
};

/// Opens the folder `path` (the current folder when empty). False on failure.
bool open_folder(const std::filesystem::path& path, Folder& folder);

void close_folder(Folder& folder);

/// Creates `name` in `folder`, which must not exist yet, for the target's
/// new content, open for reading and writing. `taken` tells a name in use
/// from any other failure.
std::intptr_t create_exclusive(const Folder& folder, const std::string& name,
                               const SurfaceTarget& target, bool& taken);

/// Removes `name` from `folder`; false when it could not be removed.
bool remove_file(const Folder& folder, const std::string& name);

/// Writes all `count` bytes; false on failure.
bool write_bytes(std::intptr_t handle, const char* bytes, std::size_t count);

/// Asks the system to start writing `length` bytes at `offset` to the disk
/// now, while the rest of the file is still being formatted, so that the sync
/// before the rename has less left to wait for. Only a hint.
void start_writeback(std::intptr_t handle, std::uint64_t offset, std::uint64_t length);

/// Syncs the file to the disk. False on failure (a file that cannot be
/// synced, a pipe or a device, counts as synced).
bool sync_file(std::intptr_t handle);

/// Closes the handle. False when the close reported a failure.
bool close_file(std::intptr_t handle);

/// Puts the complete temporary file `name` of `folder`, still open as
/// `handle` and synced, in place of `target`, and closes `handle`. Where the
/// system refuses to rename over the target (POSIX: another user's file in a
/// sticky folder, a file mounted on its own), the content is copied into the
/// target in place and synced, and the temporary file removed. False on
/// failure, the cause in last_error(); the temporary file may still exist.
bool put_in_place(const Folder& folder, const std::string& name, std::intptr_t handle,
                  const std::filesystem::path& target, bool target_exists);

} // namespace spanrel::native
