// A preloaded library that makes reading one named file go wrong, for the
// fault runs: once SPANREL_FAULT_AFTER bytes of the file named
// SPANREL_FAULT_FILE (a name ending the file's path) have been read, read()
// fails with EIO (SPANREL_FAULT_KIND=eio) or the file is cut to that length
// first, as by another program (SPANREL_FAULT_KIND=truncate).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

/// The path behind an open descriptor, empty when unknown.
std::string path_of(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

bool names_the_file(const std::string& path, const char* name) {
    const std::size_t length = std::strlen(name);
    return path.size() >= length && path.compare(path.size() - length, length, name) == 0 &&
           (path.size() == length || path[path.size() - length - 1] == '/');
}

} // namespace

extern "C" ssize_t read(int fd, void* bytes, size_t count) {
    static const auto real_read = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    static unsigned long long delivered = 0;
    const char* name = std::getenv("SPANREL_FAULT_FILE");
    const char* after_text = std::getenv("SPANREL_FAULT_AFTER");
    if (name == nullptr || after_text == nullptr || count == 0) {
        return real_read(fd, bytes, count);
    }
    const std::string path = path_of(fd);
    if (!names_the_file(path, name)) {
        return real_read(fd, bytes, count);
    }
    const unsigned long long after = std::strtoull(after_text, nullptr, 10);
    const char* kind = std::getenv("SPANREL_FAULT_KIND");
    const bool truncate = kind != nullptr && std::strcmp(kind, "truncate") == 0;
    if (delivered >= after) {
        if (truncate) {
            return real_read(fd, bytes, count);
        }
        errno = EIO;
        return -1;
    }
    const unsigned long long room = after - delivered;
    const ssize_t got = real_read(fd, bytes, count < room ? count : static_cast<size_t>(room));
    if (got > 0) {
        delivered += static_cast<unsigned long long>(got);
        if (truncate && delivered >= after) {
            (void)::truncate(path.c_str(), static_cast<off_t>(after));
        }
    }
    return got;
}
