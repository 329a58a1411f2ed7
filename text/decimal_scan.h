// The decimal scanner that reads numbers from the command line and from
// line files, correctly rounded whatever the locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace spanrel {

/// White space as C's isspace sees it in the "C" locale, whatever the locale.
/// ('\t', '\n', '\v', '\f' and '\r' are the codes 9 to 13.)
inline bool is_c_space(char c) {
    return c == ' ' || static_cast<unsigned>(static_cast<unsigned char>(c)) - 9U <= 4U;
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
