// spanrel-curves: the edge chains of an LDraw part, as line files for spanrel
// and as a finished part.
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "curves/curves_command.h"
#include "curves/file_failures.h"
#include "platform/console.h"
#include "platform/failure_cause.h"
#include "platform/signals.h"
#include "platform/surface_file.h"
#include "platform/utf16_names.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#endif

namespace {

/// Runs spanrel-curves on the console. Standard output is written through
/// the system's own handle, so that a failed write (a closed pipe, a full
/// disk, a file size limit) is told with its cause, "spanrel-curves:
/// standard output: REASON", and turns a success into a file failure.
int run_on_console(const std::vector<std::string>& args, const std::string& library_env) {
    const spanrel::ConsoleState console = spanrel::prepare_console();
    // SIGPIPE and SIGXFSZ come back as write failures; a signal that ends the
    // run removes the temporary file of -o OUT.
    spanrel::prepare_signals();
#ifdef _WIN32
    // Standard input is read as bytes, with its own CR LF line ends.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    spanrel::NativeFileBuffer output_buffer;
    output_buffer.attach(spanrel::standard_output_handle());
    std::ostream output(&output_buffer);
    int exit_code = spanrel::k_curves_success;
    try {
        exit_code = spanrel::run_curves(args, library_env, std::cin, output, std::cerr);
    } catch (const std::bad_alloc&) {
        // Every file is written only once it is complete: nothing is written.
        std::cerr << "spanrel-curves: not enough memory\n" << std::flush;
        exit_code = spanrel::k_curves_content;
    }
    const bool written = output_buffer.drain();
    if (!console.output_open || !written) {
        spanrel::print_file_failure(std::cerr, "standard output",
                                    console.output_open ? output_buffer.error()
                                                        : spanrel::k_cause_closed);
        std::cerr << std::flush;
        if (exit_code == spanrel::k_curves_success) {
            exit_code = spanrel::k_curves_file;
        }
    }
    spanrel::restore_console(console);
    return exit_code;
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    const wchar_t* library = _wgetenv(L"LDRAWDIR");
    const std::string library_env =
        library == nullptr
            ? std::string()
            : spanrel::utf8_from_utf16(std::u16string(library, library + wcslen(library)));
    return run_on_console(spanrel::arguments_from_utf16(argc, argv), library_env);
}
#else
int main(int argc, char** argv) {
    const char* library = std::getenv("LDRAWDIR");
    return run_on_console(std::vector<std::string>(argv, argv + argc),
                          library == nullptr ? std::string() : std::string(library));
}
#endif
