// spanrel-curves: the edge chains of an LDraw part, as line files for spanrel
// and as a finished part.
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "curves/curves_command.h"
#include "platform/console.h"
#include "platform/utf16_names.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#endif

namespace {

int run_on_console(const std::vector<std::string>& args, const std::string& library_env) {
    const spanrel::ConsoleState console = spanrel::prepare_console();
#ifdef _WIN32
    // Line files and parts are written with their own CR LF line ends.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    int exit_code = spanrel::k_curves_success;
    try {
        exit_code = spanrel::run_curves(args, library_env, std::cin, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        // Every file is written only once it is complete: nothing is written.
        std::cerr << "spanrel-curves: not enough memory\n" << std::flush;
        exit_code = spanrel::k_curves_content;
    }
    std::cout.flush();
    if (!console.output_open || !std::cout) {
        std::cerr << "spanrel-curves: cannot write to standard output\n" << std::flush;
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
