// The part check's rules for how numbers are written: plain decimals such as
// 0.5, -12 and 3.1416, without what the library does not write (trailing
// zeros in a fraction, leading zeros, -0, a sign or point alone).
#pragma once

#include <string_view>
#include <vector>

#include "curves/check_lines.h"

namespace spanrel {

/// What is wrong with how one number is written.
enum class NumberForm {
    plain,            ///< as the library writes it
    not_a_number,     ///< no decimal number at all
    plus_sign,        ///< +1
    leading_zero,     ///< 01, -007.5
    no_integer_digit, ///< .5
    bare_point,       ///< 1.
    trailing_zero,    ///< 1.50, 2.0
    negative_zero,    ///< -0, -0.000
    scientific,       ///< 1e-5 (a warning)
    long_fraction,    ///< more than 4 decimals (a warning)
};

/// The form of the number written as `text`; the first problem found in the
/// order of the enumeration.
NumberForm number_form(std::string_view text);

/// Findings about the numbers of a line of types 1 to 5 with its fields
/// (the colour included), one a kind of problem. The nine matrix entries of
/// a reference may have more than 4 decimals (a rotation needs them).
void check_line_numbers(const CheckedLine& line, std::vector<CheckFinding>& findings);

} // namespace spanrel
