// The circle edge primitives of the LDraw library, computed rather than read:
// N-Dedge.dat is N/D of a unit circle in the XZ plane drawn as edge lines, in
// the 16-segment family (plain names), the 48-segment family (48/ prefix) and
// the 8-segment family (8/ prefix).
#pragma once

#include <string>
#include <string_view>

namespace spanrel {

/// Decimals the library writes the primitives' coordinates with.
inline constexpr int k_primitive_decimals = 4;

/// `value` rounded to k_primitive_decimals decimals and written as the
/// library writes it: no trailing zeros, no bare point, 0 rather than -0.
std::string primitive_number(double value);

/// The text of the built-in primitive called `name` (lower case, '/' as the
/// separator, as normalise_reference_name gives it): one "2 24 ..." line per
/// segment, from angle 0 counter-clockwise seen from above (from (1, 0, 0)
/// towards (0, 0, 1)), CR LF line ends. Returns false, leaving `text` alone,
/// when no built-in primitive has that name: N and D must be whole numbers
/// without leading zeros, D must divide the family's segment count and N
/// must lie in 1..D.
bool builtin_edge_primitive(std::string_view name, std::string& text);

} // namespace spanrel
