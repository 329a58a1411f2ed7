#include <iostream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/console.h"
#include "platform/signals.h"
#include "platform/utf16_names.h"

namespace {

/// Runs the tool on the console. A console that took none of the run's
/// messages (standard output full or closed) turns a success into a file
/// failure, told on standard error.
int run_on_console(const std::vector<std::string>& args) {
    const spanrel::ConsoleState console = spanrel::prepare_console();
    spanrel::prepare_signals();
    std::ios::sync_with_stdio(false);
    int exit_code = spanrel::run(args, std::cin, std::cout, std::cerr);
    std::cout.flush();
    if (!console.output_open || !std::cout) {
        std::cerr << "Can't write to standard output\n" << std::flush;
        if (exit_code == spanrel::k_exit_success) {
            exit_code = spanrel::k_exit_file;
        }
    }
    spanrel::restore_console(console);
    return exit_code;
}

} // namespace

#ifdef _WIN32
// The wide entry point: names outside the Windows code page arrive intact.
int wmain(int argc, wchar_t** argv) {
    return run_on_console(spanrel::arguments_from_utf16(argc, argv));
}
#else
int main(int argc, char** argv) {
    return run_on_console(std::vector<std::string>(argv, argv + argc));
}
#endif
