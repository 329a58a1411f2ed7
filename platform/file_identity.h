// Which file a name or a standard stream is, by the system's identity of a
// file (device and inode on POSIX systems, volume and file index on
// Windows), so that two names, a link and its target, or a redirected
// console and a file named on the command line are known to be one file.
#pragma once

#include <cstdint>
#include <string>

namespace spanrel {

/// The identity of a regular file; `known` is false for anything else (no
/// such file, a folder, a device, a pipe, a file that cannot be examined).
struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0; ///< POSIX: st_dev; Windows: the volume's serial number
    std::uint64_t node = 0;   ///< POSIX: st_ino; Windows: the file index
};

/// The identity of the regular file `name` (UTF-8 text) finally names,
/// symbolic links followed.
FileIdentity identity_of_file(const std::string& name);

/// The identity of the regular file standard input (0), output (1) or error
/// (2) is redirected to.
FileIdentity identity_of_standard_stream(int stream);

/// Why `name` (UTF-8 text) is no folder that can be looked in: the system's
/// error code (no such file, not a folder, not permitted), 0 when it is one.
int folder_failure(const std::string& name);

/// Whether both are known and are the same file.
inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
    return a.known && b.known && a.device == b.device && a.node == b.node;
}

} // namespace spanrel
