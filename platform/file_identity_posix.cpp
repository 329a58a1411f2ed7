/*
 * Takes device and inode from the status of a name or of an open descriptor, both through one
 * helper that leaves anything but a regular file unknown. The folder check instead tries to open
 * the folder and hands back the error of that attempt.
 */
#include "platform/file_identity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/utf16_names.h"

namespace spanrel {

namespace {

FileIdentity identity_of_status(const struct stat& status) {
    FileIdentity identity;
    if (S_ISREG(status.st_mode)) {
        identity.known = true;
        identity.device = static_cast<std::uint64_t>(status.st_dev);
        identity.node = static_cast<std::uint64_t>(status.st_ino);
    }
    return identity;
}

} // namespace

FileIdentity identity_of_file(const std::string& name) {
    struct stat status {};
    if (name.empty() || ::stat(path_from_name(name).c_str(), &status) != 0) {
        return FileIdentity{};
    }
    return identity_of_status(status);
}

FileIdentity identity_of_standard_stream(int stream) {
    struct stat status {};
    if (stream < 0 || stream > 2 || ::fstat(stream, &status) != 0) {
        return FileIdentity{};
    }
    return identity_of_status(status);
}

int folder_failure(const std::string& name) {
    // An empty name means the current folder. O_DIRECTORY makes the open fail with ENOTDIR on
    // anything that is not a folder.
    const int fd = ::open(path_from_name(name.empty() ? std::string(".") : name).c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
}

} // namespace spanrel
