/*
 * Opens a file for reading and describes it from the descriptor rather than the name, so that size
 * and identity belong to the very file being read. Failures leave their cause in errno.
 */
#include "platform/line_file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace spanrel::native {

namespace fs = std::filesystem;

bool open_for_reading(const fs::path& path, ReadTarget& target) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        // Saved before close, which may change errno. A folder opens without an error, so its
        // cause is set by hand.
        const int cause = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = cause;
        return false;
    }
    target.handle = fd;
    target.regular = S_ISREG(status.st_mode);
    target.size = target.regular ? static_cast<std::uint64_t>(status.st_size) : 0;
    target.device = static_cast<std::uint64_t>(status.st_dev);
    target.file_id = static_cast<std::uint64_t>(status.st_ino);
    return true;
}

std::ptrdiff_t read_bytes(std::intptr_t handle, char* bytes, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(handle), bytes, count);
        // A signal that arrives before any byte was read is no failure of the file, so the read is
        // tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got;
    }
}

} // namespace spanrel::native
