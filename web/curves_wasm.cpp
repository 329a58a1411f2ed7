// spanrel-curves for the page: the same run as the command line, on files in
// the in-memory file system of the WebAssembly module.
//
// The page writes the part file (and any sub-files and library folder it was
// given) into a working folder, makes it the current folder and calls
// spanrel_web_curves with the argument list. Standard output and standard
// error go to files outside that folder; standard input is empty. The
// option table is exported too, so that the page's tests check every option
// it writes against the options the tool reads.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "curves/curves_command.h"
#include "curves/curves_options.h"
#include "text/json_text.h"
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

/// spanrel-curves' options as JSON, one object a row: `name` (the long
/// form without its "--"), `letter` (the short form's, "" for none) and
/// `takesValue`; a C string that the caller frees.
EMSCRIPTEN_KEEPALIVE char* spanrel_web_curves_options() {
    std::string out = "[";
    for (const spanrel::CurvesOptionRow& row : spanrel::k_curves_options) {
        out += out.size() > 1 ? "," : "";
        out += "{\"name\":" + spanrel::json_string(row.name) + ",\"letter\":" +
               spanrel::json_string(row.letter != '\0' ? std::string(1, row.letter) : "") +
               ",\"takesValue\":" + (row.takes_value() ? "true" : "false") + "}";
    }
    out += "]";
    char* copy = static_cast<char*>(std::malloc(out.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, out.c_str(), out.size() + 1);
    }
    return copy;
}

} // extern "C"
