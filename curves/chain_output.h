// What spanrel-curves writes: the list of chains, chains as a line file, and
// a whole part made of chosen chains and a surface.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "curves/chains.h"
#include "curves/inliner.h"

namespace spanrel {

/// Significant digits of the coordinates written into a line file: enough
/// that a placed primitive's points read back as the numbers a person would
/// type for them.
inline constexpr int k_curve_digits = 12;

/// Appends `value` in general notation with `digits` significant digits,
/// -0 written as 0, as the listings write their numbers.
void append_number(std::string& text, double value, int digits);
/// Appends the point's three coordinates, as append_number writes them,
/// a space between each.
void append_point(std::string& text, const Point3& p, int digits);
/// Appends `value` in decimal digits.
void append_count(std::string& text, std::size_t value);

/// One line per chain, LF ended: "1: 16 lines, closed, colour 24, from 20 0 0
/// to 20 0 0, length 125.2571". A chain spanrel would walk as several paths
/// says so instead of open or closed.
std::string chain_list(const InlinedEdges& part, const std::vector<EdgeChain>& chains);

/// The same list as JSON, LF ended, for programs such as the page: an object
/// whose "chains" array holds per chain its "number", "lines", "shape"
/// ("open", "closed" or "branched"), "paths", "left_out", "colours" (as
/// written), "first", "last", "length", "source_lines" (the lines of the file
/// that draw it) and "edges", every edge as [x1, y1, z1, x2, y2, z2]: the
/// walked ones in walk order and direction, then those no path reached.
/// Coordinates have k_curve_digits digits; one that is not finite is null.
/// `chain_fields[k]`, where given, is written into chain k's object after
/// its edges, and `top_fields` after the chains array (each beginning ", ").
std::string chain_list_json(const InlinedEdges& part, const std::vector<EdgeChain>& chains,
                            const std::vector<std::string>& chain_fields = {},
                            const std::string& top_fields = "");

/// "chain 3", "chains 1 and 2", "chains 1, 2 and 4": the chains `chosen`
/// (numbers from 1) as a comment line names them.
std::string chosen_text(const std::vector<int>& chosen);

/// The line file of chains `chosen` (numbers from 1), CR LF ended: a comment
/// naming `source` and the chains, then each chain's edge lines in walk order
/// and direction, as type-2 lines in their colours.
std::string chain_line_file(const InlinedEdges& part, const std::vector<EdgeChain>& chains,
                            const std::vector<int>& chosen, const std::string& source);

} // namespace spanrel
