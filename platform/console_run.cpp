#include "platform/console.h"

#include <iostream>

#include "platform/failure_cause.h"
#include "platform/signals.h"
#include "platform/surface_file.h"

namespace spanrel {

int run_on_console(const ConsoleRun& how,
                   const std::function<int(std::istream&, std::ostream&, std::ostream&)>& body) {
    const ConsoleState console = prepare_console();
    // SIGPIPE and SIGXFSZ come back as write failures; a signal that ends the
    // run removes the temporary file of the surface first.
    prepare_signals();
    if (how.binary_input) {
        use_binary_input();
    }
    std::ios::sync_with_stdio(false);
    NativeFileBuffer native_buffer;
    std::ostream native_output(&native_buffer);
    if (how.native_output) {
        native_buffer.attach(standard_output_handle());
    }
    std::ostream& output = how.native_output ? native_output : std::cout;
    int exit_code = body(std::cin, output, std::cerr);
    output.flush();
    const bool written = how.native_output ? native_buffer.drain() : static_cast<bool>(std::cout);
    // A closed standard output written through the handle counts only when
    // the run wrote to it (not when it wrote its own file instead).
    const bool lost = !console.output_open && (!how.native_output || native_buffer.written() > 0);
    if (lost || !written) {
        const int cause = !console.output_open ? k_cause_closed
                          : how.native_output  ? native_buffer.error()
                                               : 0;
        how.tell_lost_output(std::cerr, cause);
        std::cerr << std::flush;
        if (exit_code == how.success) {
            exit_code = how.lost_output_exit;
        }
    }
    restore_console(console);
    return exit_code;
}

} // namespace spanrel
