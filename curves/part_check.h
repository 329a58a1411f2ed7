// The part check of spanrel-curves: what an LDraw part file must meet before
// the official library takes it (header, line ends, how numbers are written,
// the shape of each facet, nothing drawn twice), as findings by line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "curves/check_lines.h"

namespace spanrel {

/// Every finding about the part file `text`, in line order (the findings of
/// one line in the order the checks run). `file_name` is the file's own
/// name without its folder, or empty (see check_header).
std::vector<CheckFinding> check_part(std::string_view text, std::string_view file_name);

/// The number of findings that are errors.
int error_count(const std::vector<CheckFinding>& findings);

/// The findings as text, LF ended: "FILE:LINE: error: text" or "...:
/// warning: text" each, `shown` standing for FILE.
std::string findings_text(const std::vector<CheckFinding>& findings, const std::string& shown);

/// "FILE: 2 errors, 1 warning", LF ended.
std::string findings_summary(const std::vector<CheckFinding>& findings, const std::string& shown);

/// The findings of one file as a JSON object: {"file": ..., "errors": N,
/// "warnings": N, "findings": [{"line": N, "severity": "error", "text":
/// ...}, ...]}, without a line end.
std::string findings_json(const std::vector<CheckFinding>& findings, const std::string& shown);

} // namespace spanrel
