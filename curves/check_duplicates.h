// The part check's rules for lines drawn twice: the same reference, edge
// line, conditional line or facet more than once (ends and corners in any
// order), edge lines or conditional lines that overlap along one line, and a
// conditional line on an edge line's segment.
#pragma once

#include <vector>

#include "curves/check_lines.h"

namespace spanrel {

/// Distance in LDraw units within which two segments lie on one line, and
/// the length they must share to overlap.
inline constexpr double k_overlap_tolerance = 1e-4;

/// Findings about lines that duplicate or overlap an earlier line, each on
/// the later line, naming the earlier one.
void check_duplicates(const std::vector<CheckedLine>& lines, std::vector<CheckFinding>& findings);

} // namespace spanrel
