// The command line of spanrel-curves: which chains of an LDraw file to list
// or write, and the parts it writes.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace spanrel {

/// Exit codes of spanrel-curves.
inline constexpr int k_curves_success = 0;
inline constexpr int k_curves_usage = 1;   ///< the command line is wrong
inline constexpr int k_curves_file = 2;    ///< a file cannot be found, read or written
inline constexpr int k_curves_content = 3; ///< a file holds what cannot be used

/// Runs spanrel-curves with `args` (its name first). `library_env` is the
/// value of LDRAWDIR (empty when unset); `--library` takes its place. FILE
/// "-" is read from `in`. Results go to `out`, messages to `err`. Returns
/// the exit code.
int run_curves(const std::vector<std::string>& args, const std::string& library_env,
               std::istream& in, std::ostream& out, std::ostream& err);

} // namespace spanrel
