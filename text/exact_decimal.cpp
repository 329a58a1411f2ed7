#include "text/exact_decimal.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace spanrel {

void drop_trailing_zeros(DecimalDigits& d) {
    while (d.count > 0 && d.digit[d.count - 1] == 0) {
        --d.count;
    }
    if (d.count == 0) {
        d.point = 0;
    }
}

namespace {

/// Divides `d` by 2^shift (1 to k_shift_step_max), exactly unless the
/// quotient needs more digits than the capacity.
void shift_right(DecimalDigits& d, int shift) {
    std::uint64_t n = 0;
    int read = 0;
    // Take leading digits until the quotient's first digit is nonzero.
    while ((n >> shift) == 0) {
        if (read >= d.count) {
            if (n == 0) {
                d.count = 0;
                d.point = 0;
                return;
            }
            while ((n >> shift) == 0) {
                n *= 10;
                ++read;
            }
            break;
        }
        n = n * 10 + d.digit[read++];
    }
    d.point -= read - 1;
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    int write = 0;
    for (; read < d.count; ++read) {
        const std::uint64_t next = d.digit[read];
        d.digit[write++] = static_cast<std::uint8_t>(n >> shift);
        n = (n & mask) * 10 + next;
    }
    // The remainder's digits.
    while (n > 0) {
        const std::uint64_t out = n >> shift;
        n = (n & mask) * 10;
        if (write < k_decimal_digits_max) {
            d.digit[write++] = static_cast<std::uint8_t>(out);
        } else if (out > 0) {
            d.truncated = true;
        }
    }
    d.count = write;
    drop_trailing_zeros(d);
}

/// Multiplies `d` by 2^shift (1 to k_shift_step_max), exactly unless the
/// product needs more digits than the capacity.
void shift_left(DecimalDigits& d, int shift) {
    std::uint8_t low_first[k_decimal_digits_max + 20];
    int made = 0;
    std::uint64_t n = 0;
    for (int read = d.count - 1; read >= 0; --read) {
        n += std::uint64_t{d.digit[read]} << shift;
        low_first[made++] = static_cast<std::uint8_t>(n % 10);
        n /= 10;
    }
    while (n > 0) {
        low_first[made++] = static_cast<std::uint8_t>(n % 10);
        n /= 10;
    }
    d.point += made - d.count;
    const int keep = made < k_decimal_digits_max ? made : k_decimal_digits_max;
    for (int k = 0; k < made - keep; ++k) {
        if (low_first[k] != 0) {
            d.truncated = true;
        }
    }
    for (int k = 0; k < keep; ++k) {
        d.digit[k] = low_first[made - 1 - k];
    }
    d.count = keep;
    drop_trailing_zeros(d);
}

/// Scales `d` by 2^power, in steps.
void shift_by(DecimalDigits& d, int power) {
    while (power > 0) {
        const int step = power < k_shift_step_max ? power : k_shift_step_max;
        shift_left(d, step);
        power -= step;
    }
    while (power < 0) {
        const int step = -power < k_shift_step_max ? -power : k_shift_step_max;
        shift_right(d, step);
        power += step;
    }
}

/// Whether cutting `d` after `kept` digits must round up: to nearest, ties to
/// an even last kept digit (a tie is exact only when nothing was truncated).
bool rounds_up(const DecimalDigits& d, int kept) {
    if (kept < 0 || kept >= d.count) {
        return false;
    }
    if (d.digit[kept] == 5 && kept + 1 == d.count) {
        if (d.truncated) {
            return true;
        }
        return kept > 0 && d.digit[kept - 1] % 2 == 1;
    }
    return d.digit[kept] >= 5;
}

/// The exact decimal expansion of a finite, nonzero double's magnitude.
void expand_exactly(double value, DecimalDigits& d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int power = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        power = biased - 1075;
    }
    char text[20];
    int length = 0;
    for (std::uint64_t rest = mantissa; rest > 0; rest /= 10) {
        text[length++] = static_cast<char>(rest % 10);
    }
    d.count = length;
    d.point = length;
    d.truncated = false;
    for (int k = 0; k < length; ++k) {
        d.digit[k] = static_cast<std::uint8_t>(text[length - 1 - k]);
    }
    drop_trailing_zeros(d);
    shift_by(d, power);
}

} // namespace

/// Rounds a finite, nonzero double's magnitude to `count` significant digits,
/// correctly, ties to even: writes the digits as characters and returns the
/// decimal exponent of the first one.
int round_exactly(double value, int count, char* digits) {
    DecimalDigits d;
    expand_exactly(value, d);
    int exponent = d.point - 1;
    for (int k = 0; k < count; ++k) {
        digits[k] = static_cast<char>('0' + (k < d.count ? d.digit[k] : 0));
    }
    if (rounds_up(d, count)) {
        int k = count - 1;
        while (k >= 0 && digits[k] == '9') {
            digits[k--] = '0';
        }
        if (k >= 0) {
            ++digits[k];
        } else {
            // 9.99...9 became 10.00...0: one digit more, dropped again.
            digits[0] = '1';
            ++exponent;
        }
    }
    return exponent;
}

/// The double nearest to `d` (nonnegative), ties to even, the way IEEE
/// rounds: halves `d` or doubles it into [1/2, 1), then takes 53 bits.
ExactResult to_nearest_double(DecimalDigits& d, double& value) {
    value = 0.0;
    if (d.count == 0) {
        return ExactResult::ok;
    }
    if (d.point > 310) {
        return ExactResult::overflow;
    }
    if (d.point < -330) {
        return ExactResult::underflow;
    }
    // For p from 1 to 18, the exponent of the largest power of two no larger
    // than 10^p, so that doubling d below 10^-p by it keeps d below 1; for
    // p = 0 (d in [1/10, 1/2)) a single doubling.
    constexpr int shift_for_point[] = {1,  3,  6,  9,  13, 16, 19, 23, 26, 29,
                                       33, 36, 39, 43, 46, 49, 53, 56, 59};
    constexpr int points_in_table = sizeof shift_for_point / sizeof shift_for_point[0];
    int power = 0;
    while (d.point > 0) {
        const int shift = d.point >= points_in_table ? 59 : shift_for_point[d.point];
        shift_right(d, shift);
        power += shift;
    }
    while (d.point < 0 || (d.point == 0 && d.digit[0] < 5)) {
        const int shift = -d.point >= points_in_table ? 59 : shift_for_point[-d.point];
        shift_left(d, shift);
        power -= shift;
    }
    // Now d is in [1/2, 1) and the number is d x 2^power: its binary exponent
    // is power - 1, raised to the least normal one for a subnormal result.
    int binary_exponent = power - 1;
    if (binary_exponent < -1022) {
        shift_by(d, binary_exponent + 1022);
        binary_exponent = -1022;
    }
    if (binary_exponent > 1023) {
        return ExactResult::overflow;
    }
    shift_left(d, 53);
    std::uint64_t mantissa = 0;
    int k = 0;
    for (; k < d.point && k < d.count; ++k) {
        mantissa = mantissa * 10 + d.digit[k];
    }
    for (; k < d.point; ++k) {
        mantissa *= 10;
    }
    if (rounds_up(d, d.point)) {
        ++mantissa;
    }
    if (mantissa == std::uint64_t{1} << 53) {
        mantissa >>= 1;
        ++binary_exponent;
        if (binary_exponent > 1023) {
            return ExactResult::overflow;
        }
    }
    if (mantissa == 0) {
        return ExactResult::underflow;
    }
    std::uint64_t bits = mantissa & ((std::uint64_t{1} << 52) - 1);
    if (mantissa >> 52 != 0) {
        bits |= static_cast<std::uint64_t>(binary_exponent + 1023) << 52;
    }
    std::memcpy(&value, &bits, sizeof value);
    return ExactResult::ok;
}

/// Reads the mantissa digits `mantissa` (digits with at most one point, at
/// least one digit) times 10^exponent on its exact decimal digits, for the
/// numbers the quick way cannot take.
DecimalScan scan_exactly(std::string_view mantissa, long long exponent, bool negative) {
    DecimalDigits d;
    long long point = 0;
    bool in_fraction = false;
    for (const char c : mantissa) {
        if (c == '.') {
            in_fraction = true;
            continue;
        }
        const auto digit = static_cast<std::uint8_t>(c - '0');
        if (d.count == 0 && digit == 0) {
            point -= in_fraction ? 1 : 0; // a leading zero only places the point
            continue;
        }
        point += in_fraction ? 0 : 1;
        if (d.count < k_decimal_digits_max) {
            d.digit[d.count++] = digit;
        } else if (digit != 0) {
            d.truncated = true;
        }
    }
    // Far beyond both ends of the double range the exact place no longer
    // matters.
    constexpr long long k_point_bound = 100000;
    point += exponent;
    d.point = static_cast<int>(point < -k_point_bound  ? -k_point_bound
                               : point > k_point_bound ? k_point_bound
                                                       : point);
    drop_trailing_zeros(d);

    DecimalScan scan;
    double magnitude = 0.0;
    const ExactResult result = to_nearest_double(d, magnitude);
    if (result == ExactResult::ok) {
        scan.status = DecimalStatus::ok;
        scan.value = negative ? -magnitude : magnitude;
    } else if (result == ExactResult::overflow) {
        scan.status = DecimalStatus::overflow;
        scan.value = negative ? -HUGE_VAL : HUGE_VAL;
    } else {
        scan.status = DecimalStatus::underflow;
        scan.value = negative ? -0.0 : 0.0;
    }
    return scan;
}

} // namespace spanrel
