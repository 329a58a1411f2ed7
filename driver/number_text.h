// Number notation of the console and the surface file, and the decimal scanner
// that reads numbers from the command line and from line files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

/// White space as C's isspace sees it in the "C" locale, whatever the locale.
inline bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// A decimal digit, whatever the locale.
inline bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

enum class DecimalStatus {
    none,      ///< the text does not begin with a decimal number
    ok,        ///< a finite double
    overflow,  ///< beyond the double range: value is +-infinity
    underflow, ///< a nonzero number too small for a double: value is +-0
};

struct DecimalScan {
    DecimalStatus status = DecimalStatus::none;
    double value = 0.0;     ///< correctly rounded; meaningful unless status is none
    std::size_t length = 0; ///< characters taken from the text; 0 for none
};

/// Reads a decimal number at the very start of `text` (no white space is
/// skipped): an optional sign, digits with an optional point and fraction (at
/// least one digit in all), then an optional exponent (e or E, optional sign,
/// digits), which is taken only when it has a digit. "inf", "nan" and hex
/// floats are not numbers.
DecimalScan scan_decimal(std::string_view text);

} // namespace spanrel
