/*
 * Readies the standard streams for a run and words the causes of failures. No state needs undoing
 * here: the one finding, whether standard output was closed, travels in ConsoleState to
 * run_on_console.
 */
#include "platform/console.h"
#include "platform/failure_cause.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace spanrel {

ConsoleState prepare_console() {
    ConsoleState state;
    // Ascending order matters: with 0 and 1 both closed, the first open takes 0 and the next takes
    // 1.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free descriptor is `fd` itself.
            ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (fd == STDOUT_FILENO) {
                state.output_open = false;
            }
        }
    }
    return state;
}

std::intptr_t standard_output_handle() {
    // After prepare_console this may be the null device, where writes succeed, so only output_open
    // still tells of the closed stream.
    return STDOUT_FILENO;
}

void restore_console(const ConsoleState&) {}

void use_binary_input() {}

std::string environment_variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    return value == nullptr ? std::string() : std::string(value);
}

std::string failure_cause(int code) {
    // The project's own causes are matched before strerror, which knows only errno values.
    if (code == k_cause_shortened) {
        return "File became shorter while being read";
    }
    if (code == k_cause_console) {
        return "Standard output or standard error goes to this file";
    }
    if (code == k_cause_closed) {
        return "The stream was closed when the run started";
    }
    if (code == 0) {
        return "Unknown error";
    }
    return std::strerror(code);
}

} // namespace spanrel
