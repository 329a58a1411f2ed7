#include "text/decimal_scan.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "text/exact_decimal.h"
#include "text/inline_hints.h"
#include "text/powers_of_ten.h"

namespace spanrel {

namespace {

/// The value of a decimal digit character, or 10 and above for any other.
inline unsigned digit_value(char c) {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

/// The digits of a mantissa text after its leading zeros (the point skipped).
std::size_t significant_digit_count(std::string_view mantissa_text) {
    std::size_t count = 0;
    bool leading = true;
    for (const char c : mantissa_text) {
        if (c == '.' || (leading && c == '0')) {
            continue;
        }
        leading = false;
        ++count;
    }
    return count;
}

/// The most digits whose integer fits 64 bits whatever they are.
constexpr std::size_t k_integer_digits_max = 19;

/// The largest power of ten by which a nonzero integer can stay finite.
constexpr long long k_finite_power_max = 308;

/// The double nearest to `integer` x 10^power (integer nonzero), when the
/// product with the table's truncated power of ten decides it; false for the
/// exact reader otherwise.
///
/// With the integer normalised to its top bit, the 128-bit product with the
/// table's mantissa is at least 2^126. The table's mantissa is low by less
/// than one unit, so the product is low by less than the normalised integer,
/// below 2^64: one unit of the product's upper half. Rounding the product to
/// 53 bits is certain unless the dropped bits lie within that unit at or
/// below one half; those near-halfway products, and exact ties, are left to
/// the exact reader, as are results beyond the normal double range.
SPANREL_ALWAYS_INLINE bool scale_quickly(std::uint64_t integer, long long power, double& value) {
    if (power < k_table_power_min || power > k_finite_power_max) {
        return false;
    }
    const PowerOfTen& scale = k_powers_of_ten[static_cast<std::size_t>(power - k_table_power_min)];
    const int zeros = std::countl_zero(integer);
    const std::uint64_t normalised = integer << zeros;
    const std::uint64_t high = multiply_high(normalised, scale.mantissa);
    const std::uint64_t low = normalised * scale.mantissa;
    // The product's top bit is bit 127 or 126: 53 bits kept, the upper half's
    // lowest 11 or 10 bits and the lower half dropped.
    const int dropped = 10 + static_cast<int>(high >> 63);
    const std::uint64_t rest = high & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    std::uint64_t mantissa = high >> dropped;
    if (rest > half || (rest == half && low != 0)) {
        ++mantissa;
    } else if (rest + 1 >= half) {
        return false; // within one unit of halfway, or a tie
    }
    // The value is mantissa x 2^(dropped + 64 + scale.power - zeros).
    int biased = 52 + dropped + 64 + scale.power - zeros + 1023;
    if (mantissa == std::uint64_t{1} << 53) {
        mantissa >>= 1; // rounded up to the next power of two
        ++biased;
    }
    if (biased < 1 || biased > 2046) {
        return false; // subnormal or beyond the largest double
    }
    const std::uint64_t bits =
        static_cast<std::uint64_t>(biased) << 52 | (mantissa & ((std::uint64_t{1} << 52) - 1));
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

/// The numbers the first quick way cannot take: a long mantissa on the
/// 64-bit product when that is certain, everything else on the exact digits.
/// `mantissa` holds all digits of `mantissa_text` as one integer (wrapped
/// beyond 19), the number being mantissa x 10^power; `length` is the
/// characters of the whole number.
SPANREL_NEVER_INLINE DecimalScan scan_long(std::string_view mantissa_text, std::uint64_t mantissa,
                                           std::size_t digit_count, long long power,
                                           long long exponent, bool negative, std::size_t length) {
    // Leading zeros, as in 0.00012345678901234567, leave the integer exact.
    double magnitude = 0.0;
    if (mantissa != 0 &&
        (digit_count <= k_integer_digits_max ||
         significant_digit_count(mantissa_text) <= k_integer_digits_max) &&
        scale_quickly(mantissa, power, magnitude)) {
        return {DecimalStatus::ok, negative ? -magnitude : magnitude, length};
    }
    DecimalScan scan = scan_exactly(mantissa_text, exponent, negative);
    scan.length = length;
    return scan;
}

/// The pieces of a decimal number at the start of a text, found in one pass.
struct DecimalParts {
    std::string_view mantissa_text; ///< the digits with the point, without sign and exponent
    std::uint64_t mantissa = 0;     ///< all digits as one integer, wrapped beyond 19
    std::size_t digit_count = 0;    ///< digits before and after the point
    long long fraction_digits = 0;  ///< digits after the point
    long long exponent = 0;         ///< the exponent's value, capped where it grows huge
    bool negative = false;
    std::size_t length = 0; ///< characters of the whole number
};

/// Takes a sign at `at`, if there is one; true for a minus.
SPANREL_ALWAYS_INLINE bool read_sign(const char*& at, const char* end) {
    if (at < end && (*at == '+' || *at == '-')) {
        return *at++ == '-';
    }
    return false;
}

/// Appends the run of digits at `at` to `mantissa`; returns their count. All
/// digits go into one integer, which is the exact mantissa when there are at
/// most 19 of them (it wraps harmlessly beyond).
SPANREL_ALWAYS_INLINE std::size_t read_digits(const char*& at, const char* end,
                                              std::uint64_t& mantissa) {
    const char* const first = at;
    unsigned digit = 0;
    while (at < end && (digit = digit_value(*at)) < 10) {
        mantissa = mantissa * 10 + digit;
        ++at;
    }
    return static_cast<std::size_t>(at - first);
}

/// Reads an exponent ("e", a sign, digits) at `at`; without digits after the
/// "e" nothing is taken and the exponent is 0.
SPANREL_ALWAYS_INLINE long long read_exponent(const char*& at, const char* end) {
    if (at >= end || (*at != 'e' && *at != 'E')) {
        return 0;
    }
    const char* exponent_at = at + 1;
    const bool negative = read_sign(exponent_at, end);
    if (exponent_at >= end || digit_value(*exponent_at) >= 10) {
        return 0;
    }
    long long exponent = 0;
    unsigned digit = 0;
    while (exponent_at < end && (digit = digit_value(*exponent_at)) < 10) {
        if (exponent < 1000000000) {
            exponent = exponent * 10 + digit;
        }
        ++exponent_at;
    }
    at = exponent_at;
    return negative ? -exponent : exponent;
}

/// Splits the decimal number at the start of `text` into its pieces; false
/// when the text does not begin with one.
SPANREL_ALWAYS_INLINE bool split_decimal(std::string_view text, DecimalParts& parts) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    parts.negative = read_sign(at, end);
    const char* const mantissa_begin = at;
    parts.digit_count = read_digits(at, end, parts.mantissa);
    if (at < end && *at == '.') {
        ++at;
        const std::size_t fraction_digits = read_digits(at, end, parts.mantissa);
        parts.fraction_digits = static_cast<long long>(fraction_digits);
        parts.digit_count += fraction_digits;
    }
    if (parts.digit_count == 0) {
        return false;
    }
    parts.mantissa_text =
        std::string_view(mantissa_begin, static_cast<std::size_t>(at - mantissa_begin));
    parts.exponent = read_exponent(at, end);
    parts.length = static_cast<std::size_t>(at - begin);
    return true;
}

/// The value of a split number on the quick ways: a short mantissa that a
/// double holds exactly, times an exact power of ten, is one correctly
/// rounded operation (the sign is exact); the rest goes to scan_long.
SPANREL_ALWAYS_INLINE DecimalScan read_quickly(const DecimalParts& parts) {
    constexpr std::uint64_t k_exact_integer_max = std::uint64_t{1} << 53;
    const long long power = parts.exponent - parts.fraction_digits;
    if (parts.digit_count <= k_integer_digits_max) {
        if (parts.mantissa == 0) {
            return {DecimalStatus::ok, parts.negative ? -0.0 : 0.0, parts.length};
        }
        if (parts.mantissa <= k_exact_integer_max && power >= -22 && power <= 22) {
            const double whole = static_cast<double>(parts.mantissa);
            const double magnitude = power >= 0 ? whole * k_exact_powers_of_ten[power]
                                                : whole / k_exact_powers_of_ten[-power];
            return {DecimalStatus::ok, parts.negative ? -magnitude : magnitude, parts.length};
        }
    }
    return scan_long(parts.mantissa_text, parts.mantissa, parts.digit_count, power, parts.exponent,
                     parts.negative, parts.length);
}

/// The value of a split number read on its exact digits.
DecimalScan read_exactly(const DecimalParts& parts) {
    DecimalScan scan = scan_exactly(parts.mantissa_text, parts.exponent, parts.negative);
    scan.length = parts.length;
    return scan;
}

} // namespace

DecimalScan scan_decimal(std::string_view text) {
    DecimalParts parts;
    if (!split_decimal(text, parts)) {
        return {};
    }
    return read_quickly(parts);
}

DecimalScan scan_decimal_exactly(std::string_view text) {
    DecimalParts parts;
    if (!split_decimal(text, parts)) {
        return {};
    }
    return read_exactly(parts);
}

} // namespace spanrel
