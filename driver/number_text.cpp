#include "driver/number_text.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace spanrel {

namespace {

/// The powers of ten that a double holds exactly.
constexpr double k_exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// ---------------------------------------------------------------------------
// Exact decimal arithmetic for the rare numbers the quick paths give up on.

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

void drop_trailing_zeros(DecimalDigits& d) {
    while (d.count > 0 && d.digit[d.count - 1] == 0) {
        --d.count;
    }
    if (d.count == 0) {
        d.point = 0;
    }
}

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

/// How the exact reader ended.
enum class ExactResult { ok, overflow, underflow };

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
    // Powers of two no larger than 10^point, for point 0 to 8.
    constexpr int shift_for_point[] = {1, 3, 6, 9, 13, 16, 19, 23, 26};
    int power = 0;
    while (d.point > 0) {
        const int shift = d.point >= 9 ? 27 : shift_for_point[d.point];
        shift_right(d, shift);
        power += shift;
    }
    while (d.point < 0 || (d.point == 0 && d.digit[0] < 5)) {
        const int shift = -d.point >= 9 ? 27 : shift_for_point[-d.point];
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

// ---------------------------------------------------------------------------
// Notation.

/// The quick rounding below is used up to this many digits, so that every
/// scaled value stays far below 2^52 and its fraction is exact.
constexpr int k_quick_digits_max = 12;

/// Rounds a positive `magnitude` to `count` significant decimal digits:
/// afterwards 10^(count-1) <= digits < 10^count and the rounded value is
/// digits x 10^(exponent - count + 1). Scaling by an exact power of ten is a
/// single rounding, off by at most half an ulp, so the result is the correct
/// rounding of the exact binary value unless the scaled value lies within a
/// few ulps of a half; then, and outside the magnitudes where the scaling is
/// exact, it gives up (returns false) and the caller formats the slow way.
bool round_quickly(double magnitude, int count, std::uint64_t& digits, int& exponent) {
    if (count > k_quick_digits_max || !(magnitude >= 1e-5 && magnitude < 1e15)) {
        return false;
    }
    const double top = k_exact_powers_of_ten[count];
    const double doubt = top * 4.5e-16; // four times the scaling error at most
    // A guess of the decimal exponent from the binary one, which may be one
    // too low; the digit count of the rounded value tells, and the guess is
    // corrected until it fits.
    int binary_exponent = 0;
    std::frexp(magnitude, &binary_exponent);
    int guess = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int shift = count - 1 - guess;
        const double scaled = shift >= 0 ? magnitude * k_exact_powers_of_ten[shift]
                                         : magnitude / k_exact_powers_of_ten[-shift];
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) < doubt) {
            return false;
        }
        const double rounded = fraction > 0.5 ? whole + 1.0 : whole;
        if (rounded >= top) {
            ++guess; // too many digits: the guess was low, or 9.99... rounded up
        } else if (rounded < top / 10.0) {
            --guess;
        } else {
            digits = static_cast<std::uint64_t>(rounded);
            exponent = guess;
            return true;
        }
    }
    return false;
}

/// Writes `count` digit characters with the decimal exponent `exponent` the
/// way %g does: fixed notation from 10^-4 up to below 10^count, else
/// scientific with an exponent of at least three digits; trailing zeros and a
/// bare point dropped.
char* write_general(char* out, bool negative, const char* text, int count, int exponent) {
    int used = count;
    while (used > 1 && text[used - 1] == '0') {
        --used;
    }
    if (negative) {
        *out++ = '-';
    }
    if (exponent >= -4 && exponent < count) {
        if (exponent >= 0) {
            for (int k = 0; k <= exponent; ++k) {
                *out++ = text[k];
            }
            if (used > exponent + 1) {
                *out++ = '.';
                for (int k = exponent + 1; k < used; ++k) {
                    *out++ = text[k];
                }
            }
        } else {
            *out++ = '0';
            *out++ = '.';
            for (int k = exponent + 1; k < 0; ++k) {
                *out++ = '0';
            }
            for (int k = 0; k < used; ++k) {
                *out++ = text[k];
            }
        }
        return out;
    }
    *out++ = text[0];
    if (used > 1) {
        *out++ = '.';
        for (int k = 1; k < used; ++k) {
            *out++ = text[k];
        }
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int size = exponent < 0 ? -exponent : exponent;
    *out++ = static_cast<char>('0' + size / 100);
    *out++ = static_cast<char>('0' + size / 10 % 10);
    *out++ = static_cast<char>('0' + size % 10);
    return out;
}

char* append_text(char* out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

} // namespace

char* append_general(char* out, double value, int significant_digits) {
    assert(significant_digits >= 1 && significant_digits <= 17);
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        return append_text(out, negative ? "-nan" : "nan");
    }
    if (std::isinf(value)) {
        return append_text(out, negative ? "-inf" : "inf");
    }
    char text[24];
    if (value == 0.0) {
        std::memset(text, '0', static_cast<std::size_t>(significant_digits));
        return write_general(out, negative, text, significant_digits, 0);
    }
    // Most coordinates of a model round quickly and surely; the rest are
    // rounded on their exact decimal expansion.
    std::uint64_t digits = 0;
    int exponent = 0;
    if (round_quickly(std::fabs(value), significant_digits, digits, exponent)) {
        for (int k = significant_digits - 1; k >= 0; --k) {
            text[k] = static_cast<char>('0' + digits % 10);
            digits /= 10;
        }
    } else {
        exponent = round_exactly(value, significant_digits, text);
    }
    return write_general(out, negative, text, significant_digits, exponent);
}

std::string format_general(double value, int significant_digits) {
    char text[k_general_text_max];
    return std::string(text, append_general(text, value, significant_digits));
}

DecimalScan scan_decimal(std::string_view text) {
    std::size_t pos = 0;
    const std::size_t size = text.size();
    bool negative = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t mantissa_begin = pos;

    // The first digits go into an integer, `leading` x 10^leading_power, which
    // is the whole number when at most 19 digits count.
    constexpr int k_leading_digits_max = 19;
    std::uint64_t leading = 0;
    int leading_digits = 0;
    bool dropped = false;
    long long leading_power = 0;
    std::size_t digit_count = 0;
    while (pos < size && is_decimal_digit(text[pos])) {
        if (leading_digits < k_leading_digits_max) {
            leading = leading * 10 + static_cast<unsigned>(text[pos] - '0');
            leading_digits += leading != 0 ? 1 : 0;
        } else {
            dropped = true;
            ++leading_power;
        }
        ++digit_count;
        ++pos;
    }
    if (pos < size && text[pos] == '.') {
        ++pos;
        while (pos < size && is_decimal_digit(text[pos])) {
            if (leading_digits < k_leading_digits_max) {
                leading = leading * 10 + static_cast<unsigned>(text[pos] - '0');
                leading_digits += leading != 0 ? 1 : 0;
                --leading_power;
            } else {
                dropped = true;
            }
            ++digit_count;
            ++pos;
        }
    }
    if (digit_count == 0) {
        return {};
    }
    const std::size_t mantissa_end = pos;
    long long exponent = 0;
    if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exp_pos = pos + 1;
        bool exp_negative = false;
        if (exp_pos < size && (text[exp_pos] == '+' || text[exp_pos] == '-')) {
            exp_negative = text[exp_pos] == '-';
            ++exp_pos;
        }
        if (exp_pos < size && is_decimal_digit(text[exp_pos])) {
            while (exp_pos < size && is_decimal_digit(text[exp_pos])) {
                if (exponent < 1000000000) {
                    exponent = exponent * 10 + (text[exp_pos] - '0');
                }
                ++exp_pos;
            }
            if (exp_negative) {
                exponent = -exponent;
            }
            pos = exp_pos;
        }
    }

    DecimalScan scan;
    scan.length = pos;
    scan.status = DecimalStatus::ok;
    // A short mantissa that a double holds exactly, times an exact power of
    // ten, is one correctly rounded operation; the sign is exact.
    const long long power = leading_power + exponent;
    constexpr std::uint64_t k_exact_integer_max = std::uint64_t{1} << 53;
    if (!dropped && leading == 0) {
        scan.value = negative ? -0.0 : 0.0;
        return scan;
    }
    if (!dropped && leading <= k_exact_integer_max && power >= -22 && power <= 22) {
        const double mantissa = static_cast<double>(leading);
        const double magnitude = power >= 0 ? mantissa * k_exact_powers_of_ten[power]
                                            : mantissa / k_exact_powers_of_ten[-power];
        scan.value = negative ? -magnitude : magnitude;
        return scan;
    }

    // Every other number on its exact decimal digits.
    DecimalDigits d;
    long long point = 0;
    bool in_fraction = false;
    for (std::size_t k = mantissa_begin; k < mantissa_end; ++k) {
        if (text[k] == '.') {
            in_fraction = true;
            continue;
        }
        const auto digit = static_cast<std::uint8_t>(text[k] - '0');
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
    double magnitude = 0.0;
    const ExactResult result = to_nearest_double(d, magnitude);
    if (result == ExactResult::ok) {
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
