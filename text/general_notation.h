// The general notation of numbers on the console and in the surface file:
// C's %g, correctly rounded and the same on every platform.
#pragma once

#include <cstddef>
#include <string>

namespace spanrel {

inline constexpr int k_console_digits = 12; ///< significant digits of console numbers
inline constexpr int k_file_digits = 7;     ///< significant digits of surface file coordinates

/// Longest text append_general writes: sign, 17 digits, point, "e+308".
inline constexpr std::size_t k_general_text_max = 32;

/// Writes `value` in C's general notation with `significant_digits` digits
/// (1 to 17), correctly rounded and the same on every platform: trailing zeros
/// and a bare point dropped, a scientific exponent written with its sign and
/// at least three digits (1e-005, 1.234568e+007). Infinities are "inf" and
/// "-inf", not-a-numbers "nan" and "-nan". Uses the k_general_text_max
/// characters at `out` (those past the text as scratch) and returns the end
/// of the text; no terminating zero.
char* append_general(char* out, double value, int significant_digits);

/// append_general into a string.
std::string format_general(double value, int significant_digits);

} // namespace spanrel
