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

/// Whether a scan takes the quick ways or reads every number exactly.
enum class ScanWay { quick, exact_only };

/// Splits the decimal number at the start of `text` in one pass and reads it
/// the way `way` says.
template <ScanWay way> SPANREL_ALWAYS_INLINE DecimalScan scan_with(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    // All digits go into one integer, which is the exact mantissa when there
    // are at most 19 of them (it wraps harmlessly beyond).
    const char* const mantissa_begin = at;
    std::uint64_t mantissa = 0;
    unsigned digit = 0;
    while (at < end && (digit = digit_value(*at)) < 10) {
        mantissa = mantissa * 10 + digit;
        ++at;
    }
    std::size_t digit_count = static_cast<std::size_t>(at - mantissa_begin);
    long long fraction_digits = 0;
    if (at < end && *at == '.') {
        const char* const fraction_begin = ++at;
        while (at < end && (digit = digit_value(*at)) < 10) {
            mantissa = mantissa * 10 + digit;
            ++at;
        }
        fraction_digits = at - fraction_begin;
        digit_count += static_cast<std::size_t>(fraction_digits);
    }
    if (digit_count == 0) {
        return {};
    }
    const char* const mantissa_end = at;
    long long exponent = 0;
    if (at < end && (*at == 'e' || *at == 'E')) {
        const char* exponent_at = at + 1;
        bool exponent_negative = false;
        if (exponent_at < end && (*exponent_at == '+' || *exponent_at == '-')) {
            exponent_negative = *exponent_at == '-';
            ++exponent_at;
        }
        if (exponent_at < end && digit_value(*exponent_at) < 10) {
            while (exponent_at < end && (digit = digit_value(*exponent_at)) < 10) {
                if (exponent < 1000000000) {
                    exponent = exponent * 10 + digit;
                }
                ++exponent_at;
            }
            if (exponent_negative) {
                exponent = -exponent;
            }
            at = exponent_at;
        }
    }
    const std::size_t length = static_cast<std::size_t>(at - begin);
    const std::string_view mantissa_text(mantissa_begin,
                                         static_cast<std::size_t>(mantissa_end - mantissa_begin));
    if constexpr (way == ScanWay::quick) {
        // A short mantissa that a double holds exactly, times an exact power
        // of ten, is one correctly rounded operation; the sign is exact.
        constexpr std::uint64_t k_exact_integer_max = std::uint64_t{1} << 53;
        const long long power = exponent - fraction_digits;
        if (digit_count <= k_integer_digits_max) {
            if (mantissa == 0) {
                return {DecimalStatus::ok, negative ? -0.0 : 0.0, length};
            }
            if (mantissa <= k_exact_integer_max && power >= -22 && power <= 22) {
                const double whole = static_cast<double>(mantissa);
                const double magnitude = power >= 0 ? whole * k_exact_powers_of_ten[power]
                                                    : whole / k_exact_powers_of_ten[-power];
                return {DecimalStatus::ok, negative ? -magnitude : magnitude, length};
            }
        }
        return scan_long(mantissa_text, mantissa, digit_count, power, exponent, negative, length);
    } else {
        DecimalScan scan = scan_exactly(mantissa_text, exponent, negative);
        scan.length = length;
        return scan;
    }
}

} // namespace

DecimalScan scan_decimal(std::string_view text) {
    return scan_with<ScanWay::quick>(text);
}

DecimalScan scan_decimal_exactly(std::string_view text) {
    return scan_with<ScanWay::exact_only>(text);
}

} // namespace spanrel
