// How spanrel-curves tells a file that cannot be read or written: the name
// and the system's reason, "spanrel-curves: NAME: REASON", as spanrel tells
// them on standard error.
#pragma once

#include <ostream>
#include <string>

namespace spanrel {

/// Prints "spanrel-curves: NAME: REASON" for the cause `cause` (a system
/// error code, or one of the causes of platform/failure_cause.h) to `err`.
void print_file_failure(std::ostream& err, const std::string& name, int cause);

/// After a sub-file that cannot be found: where the library folder
/// `library` (empty: none) is missing, or is no folder, says so,
/// "spanrel-curves: library folder DIR: REASON".
void tell_missing_library(std::ostream& err, const std::string& library);

} // namespace spanrel
