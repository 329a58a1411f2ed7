// spanrel-curves for the page: the same run as the command line, on files in
// the in-memory file system of the WebAssembly module.
//
// The page writes the part file (and any sub-files and library folder it was
// given) into a working folder, makes it the current folder and calls
// spanrel_web_curves with the argument list. Standard output and standard
// error go to files outside that folder; standard input is empty.
#include <emscripten/emscripten.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "curves/curves_command.h"
#include "web/wasm_arguments.h"

extern "C" {

/// Runs spanrel-curves with the NUL-separated argument list at `blob` (its
/// name first, each text followed by a NUL), no LDRAWDIR and standard input
/// at its end. Writes standard output to `out_path` and standard error to
/// `err_path` and returns the exit code.
EMSCRIPTEN_KEEPALIVE int spanrel_web_curves(const char* blob, int size, const char* out_path,
                                            const char* err_path) {
    const std::vector<std::string> args = split_arguments(blob, size);
    std::istringstream input;
    std::ostringstream out;
    std::ostringstream err;
    const int exit_code = spanrel::run_curves(args, std::string(), input, out, err);
    std::ofstream out_file(out_path, std::ios::out | std::ios::trunc | std::ios::binary);
    out_file << out.str();
    std::ofstream err_file(err_path, std::ios::out | std::ios::trunc | std::ios::binary);
    err_file << err.str();
    return exit_code;
}

} // extern "C"
