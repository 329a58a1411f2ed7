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

/// read_plain_number for a number in a text whose end is marked by a
/// character the number cannot hold (a line end, or the NUL after a
/// std::string's last character), so that no character is compared with the
/// end: the number at `at` is a minus sign or none, digits with at most one
/// point among or after them (at least one digit in all), with the bounds of
/// read_plain_number, and it ends at the first character that is none of
/// these. A plus sign is left to read_plain_number. True with `at` past the
/// number, which is scan_decimal's reading of it when white space or the
/// text's end follows (the caller checks what follows); false, `at`
/// unchanged, otherwise.
SPANREL_ALWAYS_INLINE bool read_marked_plain_number(const char*& at, double& value) {
    constexpr std::uint64_t k_exact_integer_max = std::uint64_t{1} << 53;
    // A point or a space is what the digit loop leaves in `digit` when it
    // stops there.
    constexpr unsigned k_point = unsigned{'.'} - unsigned{'0'};
    constexpr unsigned k_space = unsigned{' '} - unsigned{'0'};
    const char* p = at;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0;
    unsigned digit = 0;
    const char* const first = p;
    while ((digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
        digits = digits * 10 + digit;
        ++p;
    }
    long count = p - first;
    if (digit == k_space && static_cast<unsigned long>(count - 1) < 15) {
        // A whole number followed by a space, as most are: no fraction.
        const auto magnitude = static_cast<double>(static_cast<std::int64_t>(digits));
        value = negative ? -magnitude : magnitude;
        at = p;
        return true;
    }
    long fraction = 0;
    if (digit == k_point) {
        const char* const fraction_first = ++p;
        while ((digit = static_cast<unsigned char>(*p) - unsigned{'0'}) < 10) {
            digits = digits * 10 + digit;
            ++p;
        }
        fraction = p - fraction_first;
        count += fraction;
    }
    // Up to 15 digits stay below 2^53; none is no number.
    if (static_cast<unsigned long>(count - 1) >= 15 &&
        (count == 0 || count > k_plain_digits_max || digits > k_exact_integer_max)) {
        return false;
    }
    // At most 2^53: the same double from a signed integer, a shorter way.
    const double magnitude =
        static_cast<double>(static_cast<std::int64_t>(digits)) / k_exact_powers_of_ten[fraction];
    value = negative ? -magnitude : magnitude;
    at = p;
    return true;
}

} // namespace spanrel
