// spanrel-curves --check: the part check run on files, its findings printed
// for people or as JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "curves/inliner.h"

namespace spanrel {

/// Checks each of `names` (read through `files`; "-" is `in`) and writes
/// the findings to `out`: per file its "FILE:LINE: error|warning: text"
/// lines and a summary line, or with `json` one object {"files": [...]} of
/// findings_json objects. A file that cannot be read is said on `err` and
/// the others are checked. Returns 0 when no file has an error, 3 when one
/// has, 2 when a file could not be read.
int run_check(const std::vector<std::string>& names, bool json, PartFiles& files, std::istream& in,
              std::ostream& out, std::ostream& err);

/// The check of a part just written (`text`, shown as `shown`): its
/// findings and a summary line on `err` when there are any. Returns 0 when
/// none is an error, 3 otherwise.
int check_written_part(const std::string& text, const std::string& shown, std::ostream& err);

} // namespace spanrel
