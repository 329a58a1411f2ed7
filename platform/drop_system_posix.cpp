#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "platform/drop_system.h"

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared

namespace spanrel {

ClaimOutcome claim_new_file(const std::string& name) {
    // O_EXCL: the file system makes the file only when the name is free.
    const int file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file >= 0) {
        ::close(file);
        return ClaimOutcome::claimed;
    }
    return errno == EEXIST ? ClaimOutcome::taken : ClaimOutcome::failed;
}

void remove_if_empty(const std::string& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
        ::unlink(name.c_str());
    }
}

std::string tool_beside(const std::string& program) {
    // The helper's own file, wherever a link to it was called from; argv[0]
    // where the system does not say.
    std::string self = program;
    std::array<char, PATH_MAX> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length > 0) {
        self.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    const std::size_t slash = self.rfind('/');
    if (slash != std::string::npos) {
        std::string beside = self.substr(0, slash + 1) + "spanrel";
        if (::access(beside.c_str(), X_OK) == 0) {
            return beside;
        }
    }
    return "spanrel";
}

int run_tool(const std::string& tool, const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    words.push_back(tool);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // A name with a slash is run as it is; spanrel alone is looked up on the PATH.
    const int started =
        tool.find('/') == std::string::npos
            ? ::posix_spawnp(&child, tool.c_str(), &actions, nullptr, argv.data(), environ)
            : ::posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // Ended by a signal: the shell's way of telling it.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

std::size_t folder_length(const std::string& name) {
    const std::size_t separator = name.rfind('/');
    return separator == std::string::npos ? 0 : separator + 1;
}

bool input_is_console() {
    return ::isatty(0) != 0;
}

} // namespace spanrel
