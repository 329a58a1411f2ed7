// Exact decimal arithmetic for the rare numbers that the quick notation and
// the quick decimal scanner give up on: a double's whole decimal expansion,
// and the double nearest to any decimal text.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/decimal_scan.h"

namespace spanrel {

/// Digits a decimal number keeps: more than the 767 significant digits of the
/// longest exact expansion of a double, so that formatting is exact, and more
/// than any halfway point between two doubles needs, so that reading rounds as
/// if every digit were kept.
constexpr int k_decimal_digits_max = 800;

/// The largest shift by powers of two at one step: a digit times 2^60 plus a
/// carry stays below 2^64.
constexpr int k_shift_step_max = 60;

/// A nonnegative decimal number 0.d1d2d3... x 10^point, digits most
/// significant first (values 0 to 9) and no trailing zeros; no digits is
/// zero. `truncated` tells that nonzero digits beyond the capacity were
/// dropped: the number is then a little above what its digits say.
struct DecimalDigits {
    std::uint8_t digit[k_decimal_digits_max];
    int count = 0;
    int point = 0;
    bool truncated = false;
};

/// Drops the zeros at the end of `d`'s digits (zero itself has no digits).
void drop_trailing_zeros(DecimalDigits& d);

/// Rounds a finite, nonzero double's magnitude to `count` significant digits,
/// correctly, ties to even: writes the digits as characters and returns the
/// decimal exponent of the first one.
int round_exactly(double value, int count, char* digits);

/// How the exact reader ended.
enum class ExactResult { ok, overflow, underflow };

/// The double nearest to `d` (nonnegative), ties to even, the way IEEE
/// rounds.
ExactResult to_nearest_double(DecimalDigits& d, double& value);

/// Reads the mantissa digits `mantissa` (digits with at most one point, at
/// least one digit) times 10^exponent on its exact decimal digits, for the
/// numbers the quick ways cannot take; the scan's length is left 0.
DecimalScan scan_exactly(std::string_view mantissa, long long exponent, bool negative);

/// Reads `text` as scan_decimal does (the same characters, value and status),
/// always on the exact decimal digits, however many: slower, and the
/// reference the quick ways must agree with bit for bit.
DecimalScan scan_decimal_exactly(std::string_view text);

} // namespace spanrel
