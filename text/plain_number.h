// The quick reading of plain numbers, as LDraw files mostly write them: a
// sign, a few digits and a point, no exponent.
#pragma once

#include <cstdint>

#include "text/decimal_scan.h"
#include "text/inline_hints.h"
#include "text/powers_of_ten.h"

namespace spanrel {

/// The most digits read_plain_number takes: their integer fits 64 bits.
inline constexpr int k_plain_digits_max = 19;

/// Reads a plain number at `at` that ends at `end` or at white space: an
/// optional sign, digits with at most one point among or after them (at
/// least one digit in all), no exponent, with at most 19 digits whose
/// integer is at most 2^53. That integer and the power of ten of its
/// fraction (at most 19 digits, so at most 10^19) are both exact doubles,
/// so the one rounding of their quotient gives the nearest double: bit for
/// bit what scan_decimal reads. Returns true with `at` past the number;
/// false, `at` unchanged, for anything else, which scan_decimal then reads.
SPANREL_ALWAYS_INLINE bool read_plain_number(const char*& at, const char* end, double& value) {
    constexpr std::uint64_t k_exact_integer_max = std::uint64_t{1} << 53;
    const char* p = at;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p++ == '-';
    }
    std::uint64_t digits = 0;
    unsigned digit = 0;
    const char* const first = p;
    while (p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
        digits = digits * 10 + digit;
        ++p;
    }
    long count = p - first;
    if (count > 0 && count <= 15 && (p == end || *p == ' ')) {
        // A whole number followed by a space, as most are: the division by
        // 10^0 below changes nothing.
        const auto magnitude = static_cast<double>(digits);
        value = negative ? -magnitude : magnitude;
        at = p;
        return true;
    }
    long fraction = 0;
    if (p < end && *p == '.') {
        ++p;
        const char* const fraction_first = p;
        while (p < end && (digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
            digits = digits * 10 + digit;
            ++p;
        }
        fraction = p - fraction_first;
        count += fraction;
    }
    // Up to 15 digits stay below 2^53.
    if (count == 0 ||
        (count > 15 && (count > k_plain_digits_max || digits > k_exact_integer_max)) ||
        (p < end && !is_c_space(*p))) {
        return false;
    }
    const double magnitude = static_cast<double>(digits) / k_exact_powers_of_ten[fraction];
    value = negative ? -magnitude : magnitude;
    at = p;
    return true;
}

} // namespace spanrel
