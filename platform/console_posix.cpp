#include "platform/console.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace spanrel {

ConsoleState prepare_console() {
    ConsoleState state;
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

void restore_console(const ConsoleState&) {}

} // namespace spanrel
