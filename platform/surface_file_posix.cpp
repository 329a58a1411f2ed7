#include "platform/surface_file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spanrel::native {

namespace fs = std::filesystem;

namespace {

/// Whether the file of `status` is the one standard output or standard error
/// goes to (a surface named /dev/stdout, or the file the console is
/// redirected to): replacing it would cut the console off.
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

SurfaceTarget examine_surface(const fs::path& name) {
    SurfaceTarget target;
    if (!name.has_filename()) {
        return target;
    }
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            return target;
        }
        if (!S_ISREG(status.st_mode) || is_console_file(status)) {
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
        target.kind = SurfaceTarget::Kind::regular;
    } else if (errno == ENOENT) {
        target.kind = SurfaceTarget::Kind::missing;
    } else {
        return target;
    }
    if (!final_target(name, target.path)) {
        target.kind = SurfaceTarget::Kind::refused;
    }
    return target;
}

/// Creates `path`, which must not exist yet, with the mode a new file gets
/// (0666 less the umask), or with the replaced file's permission bits.
/// `taken` tells a name in use from any other failure.
std::intptr_t create_exclusive(const fs::path& path, const SurfaceTarget& target, bool& taken) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        taken = errno == EEXIST;
        return -1;
    }
    if (target.kind == SurfaceTarget::Kind::regular &&
        ::fchmod(fd, static_cast<mode_t>(target.permissions)) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        taken = false;
        return -1;
    }
    return fd;
}

bool write_bytes(std::intptr_t handle, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(static_cast<int>(handle), bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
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

bool close_file(std::intptr_t handle, bool to_disk) {
    const int fd = static_cast<int>(handle);
    // On disk before the rename, so that the new name never shows a file
    // whose content a crash could still lose.
    bool ok = !to_disk || ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ok = (::close(fd) == 0 || errno == EINTR) && ok;
    return ok;
}

bool put_in_place(const fs::path& temporary, const fs::path& target, bool) {
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

} // namespace spanrel::native
