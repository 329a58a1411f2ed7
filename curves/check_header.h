// The part check's rules for the header of an LDraw part: the title line,
// Name:, Author:, !LDRAW_ORG, !LICENSE and BFC CERTIFY, as the official
// library's header rules ask for them.
#pragma once

#include <string_view>
#include <vector>

#include "curves/check_lines.h"

namespace spanrel {

/// Longest file name the library takes, without its folder and ".dat".
inline constexpr std::size_t k_max_name_length = 21;

/// What is wrong with `name` as the value of "0 Name:" (a file name such as
/// 3001.dat, s\3001s01.dat or 48\4-4cyli.dat), or an empty text.
std::string part_name_problem(std::string_view name);

/// Findings about the header: the lines before the first line of types 1 to
/// 5. `file_name` is the checked file's own name (empty when it has none,
/// such as standard input); a Name: that differs from it is a warning.
void check_header(const std::vector<CheckedLine>& lines, std::string_view file_name,
                  std::vector<CheckFinding>& findings);

} // namespace spanrel
