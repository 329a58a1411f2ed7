// A preloaded library that makes reading one named file go wrong, for the
// fault runs: once SPANREL_FAULT_AFTER bytes of the file named
// SPANREL_FAULT_FILE (a name ending the file's path) have been read, read()
// fails with EIO (SPANREL_FAULT_KIND=eio) or the file is cut to that length
// first, as by another program (SPANREL_FAULT_KIND=truncate).
//
// The same library makes an in-place copy go wrong: SPANREL_FAULT_RENAME=1
// refuses every rename (EPERM, as for another user's file in a sticky
// folder); SPANREL_FAULT_FALLOCATE=enospc or unsupported makes every
// fallocate() fail so; SPANREL_FAULT_FREE=N makes fstatvfs() report N bytes
// free; and once SPANREL_FAULT_WRITE_AFTER bytes have been written with
// pwrite() into the file named SPANREL_FAULT_WRITE_FILE, the next pwrite()
// there fails with EIO, once.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/statvfs.h>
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

using RenameFunction = int (*)(int, const char*, int, const char*);
using AllocateFunction = int (*)(int, int, off_t, off_t);
using StatvfsFunction = int (*)(int, struct statvfs*);
using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);

bool env_is(const char* name, const char* value) {
    const char* set = std::getenv(name);
    return set != nullptr && std::strcmp(set, value) == 0;
}

int refused_rename() {
    errno = EPERM;
    return -1;
}

int faulty_allocate(int fd, int mode, off_t offset, off_t length, AllocateFunction real) {
    if (env_is("SPANREL_FAULT_FALLOCATE", "enospc")) {
        errno = ENOSPC;
        return -1;
    }
    if (env_is("SPANREL_FAULT_FALLOCATE", "unsupported")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(fd, mode, offset, length);
}

int faulty_statvfs(int fd, struct statvfs* room, StatvfsFunction real) {
    const int status = real(fd, room);
    const char* free_text = std::getenv("SPANREL_FAULT_FREE");
    if (status == 0 && free_text != nullptr && room->f_frsize != 0) {
        room->f_bavail = std::strtoull(free_text, nullptr, 10) / room->f_frsize;
    }
    return status;
}

ssize_t faulty_pwrite(int fd, const void* bytes, size_t count, off_t offset, PwriteFunction real) {
    static unsigned long long written = 0;
    static bool failed = false;
    const char* name = std::getenv("SPANREL_FAULT_WRITE_FILE");
    const char* after_text = std::getenv("SPANREL_FAULT_WRITE_AFTER");
    if (failed || name == nullptr || after_text == nullptr || !names_the_file(path_of(fd), name)) {
        return real(fd, bytes, count, offset);
    }
    const unsigned long long after = std::strtoull(after_text, nullptr, 10);
    if (written >= after) {
        failed = true;
        errno = EIO;
        return -1;
    }
    const unsigned long long room = after - written;
    const ssize_t put = real(fd, bytes, count < room ? count : static_cast<size_t>(room), offset);
    if (put > 0) {
        written += static_cast<unsigned long long>(put);
    }
    return put;
}

} // namespace

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    static const auto real = reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "renameat"));
    return env_is("SPANREL_FAULT_RENAME", "1") ? refused_rename()
                                               : real(from_dir, from, to_dir, to);
}

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length) {
    static const auto real = reinterpret_cast<AllocateFunction>(dlsym(RTLD_NEXT, "fallocate"));
    return faulty_allocate(fd, mode, offset, length, real);
}

extern "C" int fallocate64(int fd, int mode, off_t offset, off_t length) {
    static const auto real = reinterpret_cast<AllocateFunction>(dlsym(RTLD_NEXT, "fallocate64"));
    return faulty_allocate(fd, mode, offset, length, real);
}

extern "C" int fstatvfs(int fd, struct statvfs* room) {
    static const auto real = reinterpret_cast<StatvfsFunction>(dlsym(RTLD_NEXT, "fstatvfs"));
    return faulty_statvfs(fd, room, real);
}

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto real = reinterpret_cast<PwriteFunction>(dlsym(RTLD_NEXT, "pwrite"));
    return faulty_pwrite(fd, bytes, count, offset, real);
}

extern "C" ssize_t pwrite64(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto real = reinterpret_cast<PwriteFunction>(dlsym(RTLD_NEXT, "pwrite64"));
    return faulty_pwrite(fd, bytes, count, offset, real);
}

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
