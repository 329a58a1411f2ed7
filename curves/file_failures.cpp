#include "curves/file_failures.h"

#include <string>

#include "platform/failure_cause.h"
#include "platform/file_identity.h"
#include "platform/line_file.h"

namespace spanrel {

void print_file_failure(std::ostream& err, const std::string& name, int cause) {
    err << "spanrel-curves: " << name << ": " << failure_cause(cause) << '\n';
}

void tell_missing_library(std::ostream& err, const std::string& library) {
    if (library.empty()) {
        return;
    }
    const int cause = folder_failure(library);
    if (cause != 0) {
        print_file_failure(err, "library folder " + library, cause);
    }
}

int read_failure_cause(const std::string& path) {
    LineFile file;
    if (!file.open(path)) {
        return file.error();
    }
    // It opens now: read it again to meet the read error.
    static constexpr std::streamsize k_block = 1 << 16;
    std::string block(static_cast<std::size_t>(k_block), '\0');
    while (file.stream().read(block.data(), k_block)) {
    }
    return file.failed() ? file.error() : 0;
}

} // namespace spanrel
