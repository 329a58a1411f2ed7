#include "driver/number_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace spanrel {

namespace {

/// The powers of ten that a double holds exactly.
constexpr double k_exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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

/// Writes `count` digits with the decimal exponent `exponent` the way %g
/// does: fixed notation from 10^-4 up to below 10^count, else scientific with
/// an exponent of at least three digits; trailing zeros and a bare point
/// dropped.
char* write_general(char* out, bool negative, std::uint64_t digits, int count, int exponent) {
    char text[24];
    for (int k = count - 1; k >= 0; --k) {
        text[k] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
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

/// The general notation through to_chars, which is printf's %.*g and
/// correctly rounded for every value; only its exponent is widened to three
/// digits.
char* append_general_slowly(char* out, double value, int significant_digits) {
    char text[k_general_text_max];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general,
                                      significant_digits);
    assert(result.ec == std::errc());
    const char* end = result.ptr;
    const char* e =
        static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(end - text)));
    if (e == nullptr) {
        const std::size_t length = static_cast<std::size_t>(end - text);
        std::memcpy(out, text, length);
        return out + length;
    }
    // Mantissa and the exponent's sign, then the exponent digits padded to three.
    const std::size_t head = static_cast<std::size_t>(e - text) + 2;
    std::memcpy(out, text, head);
    out += head;
    const std::size_t digits = static_cast<std::size_t>(end - (e + 2));
    for (std::size_t pad = digits; pad < 3; ++pad) {
        *out++ = '0';
    }
    std::memcpy(out, e + 2, digits);
    return out + digits;
}

} // namespace

char* append_general(char* out, double value, int significant_digits) {
    assert(significant_digits >= 1 && significant_digits <= 17);
    if (std::isinf(value)) {
        const char* text = value < 0 ? "-inf" : "inf";
        const std::size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return out + length;
    }
    // Most coordinates of a model round quickly and surely; the rest, and
    // zero, go through the library.
    std::uint64_t digits = 0;
    int exponent = 0;
    if (round_quickly(std::fabs(value), significant_digits, digits, exponent)) {
        return write_general(out, std::signbit(value), digits, significant_digits, exponent);
    }
    return append_general_slowly(out, value, significant_digits);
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

    // Where the first nonzero digit lies tells overflow from underflow: its
    // power of ten, counted from the point, plus the written exponent.
    long long leading_power = 0;
    bool nonzero_seen = false;
    std::size_t digit_count = 0;
    long long integer_digits = 0;
    while (pos < size && is_decimal_digit(text[pos])) {
        if (text[pos] != '0' || nonzero_seen) {
            nonzero_seen = true;
            ++integer_digits;
        }
        ++digit_count;
        ++pos;
    }
    leading_power = integer_digits;
    if (pos < size && text[pos] == '.') {
        ++pos;
        while (pos < size && is_decimal_digit(text[pos])) {
            if (!nonzero_seen) {
                if (text[pos] != '0') {
                    nonzero_seen = true;
                } else {
                    --leading_power;
                }
            }
            ++digit_count;
            ++pos;
        }
    }
    if (digit_count == 0) {
        return {};
    }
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
    // from_chars takes no plus sign; the sign is applied afterwards, which is
    // exact.
    double magnitude = 0.0;
    const auto result = std::from_chars(text.data() + mantissa_begin, text.data() + pos, magnitude,
                                        std::chars_format::general);
    if (result.ec == std::errc()) {
        scan.status = DecimalStatus::ok;
        scan.value = negative ? -magnitude : magnitude;
    } else if (leading_power + exponent > 0) {
        scan.status = DecimalStatus::overflow;
        scan.value = negative ? -HUGE_VAL : HUGE_VAL;
    } else {
        scan.status = DecimalStatus::underflow;
        scan.value = negative ? -0.0 : 0.0;
    }
    return scan;
}

} // namespace spanrel
