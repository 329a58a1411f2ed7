#include "platform/surface_file_system.h"

#include "platform/signal_removal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace spanrel::native {

namespace fs = std::filesystem;

namespace {

/// Whether the file of `status` is the one standard output or standard error
/// goes to (a surface named /dev/stdout, or the file the console is
/// redirected to): replacing it would cut the console off, and writing it
/// beside the console would overwrite one with the other.
bool is_console_file(const struct stat& status) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat console {};
        if (::fstat(fd, &console) == 0 && console.st_dev == status.st_dev &&
            console.st_ino == status.st_ino) {
            return true;
        }
    }
    return false;
}

} // namespace

int last_error() {
    return errno;
}

SurfaceTarget examine_surface(const fs::path& name) {
    SurfaceTarget target;
    if (!name.has_filename()) {
        errno = EISDIR;
        return target;
    }
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            errno = EISDIR;
            return target;
        }
        if (S_ISREG(status.st_mode) && is_console_file(status)) {
            // The console writes at its own offset, the surface would go
            // elsewhere in the same file: one would overwrite the other.
            target.kind = SurfaceTarget::Kind::console;
            return target;
        }
        if (!S_ISREG(status.st_mode)) {
            // Written in place, appending, as a device or pipe expects.
            const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (fd >= 0) {
                target.kind = SurfaceTarget::Kind::stream;
                target.handle = fd;
            }
            return target;
        }
        // Only a file the user may write is replaced, even though the
        // folder's permissions would allow the rename.
        if (::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) {
            return target;
        }
        target.permissions = status.st_mode & 0777;
        target.owner = static_cast<long long>(status.st_uid);
        target.group = static_cast<long long>(status.st_gid);
        target.kind = SurfaceTarget::Kind::regular;
    } else if (errno == ENOENT) {
        target.kind = SurfaceTarget::Kind::missing;
    } else {
        return target;
    }
    if (!final_target(name, target.path)) {
        target.kind = SurfaceTarget::Kind::refused;
        errno = ELOOP;
    }
    return target;
}

bool open_folder(const fs::path& path, Folder& folder) {
    // Only searched, never listed: a folder that may be written and entered
    // but not read is still a folder the surface can be made in.
#if defined(O_PATH)
    constexpr int k_folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
    constexpr int k_folder_flags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int k_folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    const fs::path named = path.empty() ? fs::path(".") : path;
    const int fd = ::open(named.c_str(), k_folder_flags);
    if (fd < 0) {
        return false;
    }
    folder.handle = fd;
    folder.path = named;
    return true;
}

void close_folder(Folder& folder) {
    if (folder.handle != -1) {
        ::close(static_cast<int>(folder.handle));
    }
    folder.handle = -1;
    folder.path.clear();
}

/// Creates `name` in `folder`, which must not exist yet, with the mode a new
/// file gets (0666 less the umask), or with the replaced file's owner, group
/// and permission bits. The owner and group are kept where the process may
/// set them (root may set both, a member of the old file's group that group)
/// and are otherwise the process's own, as for any new file.
std::intptr_t create_exclusive(const Folder& folder, const std::string& name,
                               const SurfaceTarget& target, bool& taken) {
    const int dir = static_cast<int>(folder.handle);
    const int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        taken = errno == EEXIST;
        return -1;
    }
    if (target.kind == SurfaceTarget::Kind::regular) {
        const auto owner = static_cast<uid_t>(target.owner);
        const auto group = static_cast<gid_t>(target.group);
        if (::fchown(fd, owner, group) != 0) {
            (void)::fchown(fd, static_cast<uid_t>(-1), group);
        }
        // After the owner: a change of owner may clear mode bits. The
        // setuid and setgid bits are never carried over.
        if (::fchmod(fd, static_cast<mode_t>(target.permissions & 0777)) != 0) {
            const int cause = errno;
            ::close(fd);
            ::unlinkat(dir, name.c_str(), 0);
            errno = cause;
            taken = false;
            return -1;
        }
    }
    return fd;
}

bool remove_file(const Folder& folder, const std::string& name) {
    return ::unlinkat(static_cast<int>(folder.handle), name.c_str(), 0) == 0;
}

bool write_bytes(std::intptr_t handle, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(static_cast<int>(handle), bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

/// Asks the system to start writing `length` bytes at `offset` to the disk
/// now, while the rest of the file is still being formatted, so that the sync
/// before the rename has less left to wait for. Only a hint: a file that
/// cannot take it (a pipe, a device, another system) is written all the same.
void start_writeback(std::intptr_t handle, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    (void)::sync_file_range(static_cast<int>(handle), static_cast<off_t>(offset),
                            static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
    (void)offset;
    (void)length;
#endif
}

bool sync_file(std::intptr_t handle) {
    return ::fsync(static_cast<int>(handle)) == 0 || errno == EINVAL || errno == ENOTSUP;
}

bool close_file(std::intptr_t handle) {
    return ::close(static_cast<int>(handle)) == 0 || errno == EINTR;
}

namespace {

/// Takes the room for `size` bytes of `to` before a byte of it is written,
/// leaving its size and content as they are (FALLOC_FL_KEEP_SIZE). Where the
/// file system cannot reserve, the free space it reports must hold the part
/// of `size` beyond the blocks `to` already has. False, errno telling why,
/// when the room is not there.
bool reserve_room(int to, off_t size) {
    if (size <= 0) {
        return true;
    }
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) == 0) {
        return true;
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        return false;
    }
#endif
    struct stat status {};
    struct statvfs room {};
    if (::fstat(to, &status) != 0 || ::fstatvfs(to, &room) != 0) {
        return false;
    }
    const auto block = static_cast<unsigned long long>(room.f_frsize != 0 ? room.f_frsize : 512);
    const auto wanted = (static_cast<unsigned long long>(size) + block - 1) / block * block;
    const auto held = static_cast<unsigned long long>(status.st_blocks) * 512;
    const auto free = static_cast<unsigned long long>(room.f_bavail) * block;
    if (wanted > held && wanted - held > free) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

/// Writes the `count` bytes of `bytes` into `to` at `offset`.
bool write_at(int to, const char* bytes, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t put = ::pwrite(to, bytes, count, offset);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            if (put == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes += put;
        count -= static_cast<std::size_t>(put);
        offset += put;
    }
    return true;
}

/// Reads the `count` bytes of `from` at `offset` into `bytes`; a file that
/// ends before them is an input/output error.
bool read_at(int from, char* bytes, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t got = ::pread(from, bytes, count, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

/// The whole content of `fd`, of `size` bytes, into `bytes`; false (errno
/// ENOMEM when the memory is not there) when it cannot be had.
bool read_whole(int fd, off_t size, std::vector<char>& bytes) {
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    return read_at(fd, bytes.data(), bytes.size(), 0);
}

/// Copies the `size` bytes of `from` over the content of `to` and cuts `to`
/// to that size, then syncs it. Nothing is written before the room for the
/// new content is reserved and, where `to` may be read, its old content is
/// held in memory; a copy that fails after that puts the old content back,
/// so that `to` is left either new or old, not a mix, wherever the system
/// still takes that write.
bool copy_over(int from, int to, off_t size, bool readable) {
    struct stat old_status {};
    if (::fstat(to, &old_status) != 0) {
        return false;
    }
    std::vector<char> old_content;
    if ((readable && !read_whole(to, old_status.st_size, old_content)) || !reserve_room(to, size)) {
        return false;
    }
    static constexpr std::size_t k_copy_block = 1 << 20;
    std::vector<char> block;
    try {
        block.resize(k_copy_block);
    } catch (const std::bad_alloc&) {
        (void)::ftruncate(to, old_status.st_size);
        errno = ENOMEM;
        return false;
    }
    bool ok = true;
    for (off_t offset = 0; ok && offset < size;) {
        const auto count = static_cast<std::size_t>(
            std::min<off_t>(static_cast<off_t>(block.size()), size - offset));
        ok =
            read_at(from, block.data(), count, offset) && write_at(to, block.data(), count, offset);
        offset += static_cast<off_t>(count);
    }
    ok = ok && ::ftruncate(to, size) == 0 && sync_file(to);
    if (!ok) {
        const int cause = errno;
        if (readable) {
            (void)write_at(to, old_content.data(), old_content.size(), 0);
        }
        // Also gives back the room reserved beyond the old end.
        (void)::ftruncate(to, old_status.st_size);
        (void)sync_file(to);
        errno = cause;
    }
    return ok;
}

} // namespace

bool put_in_place(const Folder& folder, const std::string& name, std::intptr_t handle,
                  const fs::path& target, bool target_exists) {
    const int dir = static_cast<int>(folder.handle);
    const int fd = static_cast<int>(handle);
    const std::string target_name = target.filename().string();
    const SignalsHeld held;
    if (::renameat(dir, name.c_str(), dir, target_name.c_str()) == 0) {
        disarm_removal();
        close_file(handle);
        return true;
    }
    // A rename the system refuses, where writing the file itself is allowed:
    // another user's file in a sticky folder (EPERM), a file mounted on its
    // own (EBUSY, EXDEV). The content is copied into it instead, with the
    // signals held so that the copy is never left half done.
    const int refusal = errno;
    if (!target_exists || (refusal != EPERM && refusal != EBUSY && refusal != EXDEV)) {
        close_file(handle);
        errno = refusal;
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    if (ok) {
        // Read as well where allowed, so that a failed copy can put the old
        // content back.
        int out = ::openat(dir, target_name.c_str(), O_RDWR | O_CLOEXEC);
        const bool readable = out >= 0;
        if (!readable) {
            out = ::openat(dir, target_name.c_str(), O_WRONLY | O_CLOEXEC);
        }
        ok = out >= 0 && copy_over(fd, out, status.st_size, readable);
        const int cause = errno;
        if (out >= 0) {
            ok = ::close(out) == 0 && ok;
        }
        if (!ok) {
            errno = cause;
        }
    }
    const int cause = errno;
    close_file(handle);
    if (ok) {
        remove_file(folder, name);
        disarm_removal();
    }
    errno = cause;
    return ok;
}

} // namespace spanrel::native
