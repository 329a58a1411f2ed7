/*
 * Writes failures to the caller's stream; the library check goes through the file message, with
 * the folder as the name.
 */
#include "curves/file_failures.h"

#include <string>

#include "platform/failure_cause.h"
#include "platform/file_identity.h"

namespace spanrel {

void print_file_failure(std::ostream& err, const std::string& name, int cause) {
    err << "spanrel-curves: " << name << ": " << failure_cause(cause) << '\n';
}

void tell_missing_library(std::ostream& err, const std::string& library) {
    if (library.empty()) {
        return;
    }
    const int cause = folder_failure(library);
    // Zero means no failure, so a usable folder adds no line.
    if (cause != 0) {
        print_file_failure(err, "library folder " + library, cause);
    }
}

} // namespace spanrel
