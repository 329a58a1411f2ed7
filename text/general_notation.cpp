#include "text/general_notation.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "text/exact_decimal.h"
#include "text/inline_hints.h"
#include "text/powers_of_ten.h"

namespace spanrel {

namespace {

/// The binary exponents of doubles, from the least subnormal up.
constexpr int k_binade_min = -1074;
constexpr int k_binade_max = 1023;

/// For each binary exponent e, where the power of ten 10^q lies in
/// [2^e, 2^(e+1)) with q one more than floor(log10(2^e)): the largest
/// normalised mantissa (top bit set, the number being mantissa x 2^(e-63))
/// still below 10^q. All ones elsewhere: there no mantissa reaches the next
/// decade. From the table's mantissa, exact or cut low.
constexpr std::array<std::uint64_t, k_binade_max - k_binade_min + 1> make_decade_starts() {
    std::array<std::uint64_t, k_binade_max - k_binade_min + 1> starts{};
    for (std::uint64_t& start : starts) {
        start = ~std::uint64_t{0};
    }
    for (int q = k_table_power_min; q <= k_table_power_max; ++q) {
        const PowerOfTen& power = k_powers_of_ten[static_cast<std::size_t>(q - k_table_power_min)];
        const int binade = power.power + 63;
        if (binade < k_binade_min || binade > k_binade_max || ((binade * 78913) >> 18) + 1 != q) {
            continue;
        }
        const bool exact = q >= 0 && q <= 27;
        starts[static_cast<std::size_t>(binade - k_binade_min)] =
            exact ? power.mantissa - 1 : power.mantissa;
    }
    return starts;
}

constexpr std::array<std::uint64_t, k_binade_max - k_binade_min + 1> k_decade_starts =
    make_decade_starts();

/// 10^n for n from 0 to 19, the integers the rounded digits are checked
/// against.
constexpr std::uint64_t k_integer_powers_of_ten[] = {1u,
                                                     10u,
                                                     100u,
                                                     1000u,
                                                     10000u,
                                                     100000u,
                                                     1000000u,
                                                     10000000u,
                                                     100000000u,
                                                     1000000000u,
                                                     10000000000u,
                                                     100000000000u,
                                                     1000000000000u,
                                                     10000000000000u,
                                                     100000000000000u,
                                                     1000000000000000u,
                                                     10000000000000000u,
                                                     100000000000000000u,
                                                     1000000000000000000u,
                                                     10000000000000000000u};

/// Rounds a finite, nonzero double to `count` significant digits with
/// integer arithmetic: the double is normalised x 2^(binary_exponent - 63),
/// the top bit of `normalised` set. Afterwards 10^(count-1) <= digits <
/// 10^count and the rounded value is digits x 10^(exponent - count + 1).
///
/// The value scaled by a power of ten into `count` digits is
/// the 64-bit product of its normalised mantissa and the table's mantissa,
/// `high` x 2^-fraction_bits; the table's cut and the dropped low half of the
/// product make it low by less than two units of `high`. Rounding to nearest
/// is therefore certain unless the fraction part lies within two units at or
/// below one half; then, for exact ties too, it gives up (returns false).
SPANREL_ALWAYS_INLINE bool round_quickly(std::uint64_t normalised, int binary_exponent, int count,
                                         std::uint64_t& digits, int& exponent) {
    // floor(log10(2^binary_exponent)), one more from the power of ten in the
    // binade on: the decimal exponent.
    int decimal_exponent = (binary_exponent * 78913) >> 18;
    decimal_exponent +=
        normalised > k_decade_starts[static_cast<std::size_t>(binary_exponent - k_binade_min)] ? 1
                                                                                               : 0;
    const PowerOfTen& scale =
        k_powers_of_ten[static_cast<std::size_t>(count - 1 - decimal_exponent - k_table_power_min)];
    const std::uint64_t high = multiply_high(normalised, scale.mantissa);
    const int fraction_bits = -(binary_exponent + 1 + scale.power);
    const std::uint64_t whole = high >> fraction_bits;
    if (whole >= k_integer_powers_of_ten[count]) {
        // Only for subnormals below 10^-310: the table has no power of ten
        // for their binades, so the decimal exponent may be one short.
        return false;
    }
    // The fraction moved to the top, where one half is 2^63, and the two
    // units of the error bound there.
    const int fraction_shift = 64 - fraction_bits;
    const std::uint64_t fraction = high << fraction_shift;
    const std::uint64_t margin = std::uint64_t{2} << fraction_shift;
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    std::uint64_t rounded = whole;
    if (fraction > half) {
        ++rounded;
    } else if (fraction > half - margin) {
        return false;
    }
    if (rounded == k_integer_powers_of_ten[count]) {
        // 9.99...95 and above became 10.0...0
        rounded = k_integer_powers_of_ten[count - 1];
        ++decimal_exponent;
    }
    // rounded is at least 10^(count-1): the scaled value is, and the product
    // falls short of it by less than two units, so a whole part of
    // 10^(count-1) - 1 comes with a fraction above one half and rounds up.
    digits = rounded;
    exponent = decimal_exponent;
    return true;
}

/// "00" to "99", for the last two digits of an exponent.
constexpr char k_digit_pairs[] = "00010203040506070809"
                                 "10111213141516171819"
                                 "20212223242526272829"
                                 "30313233343536373839"
                                 "40414243444546474849"
                                 "50515253545556575859"
                                 "60616263646566676869"
                                 "70717273747576777879"
                                 "80818283848586878889"
                                 "90919293949596979899";

/// The eight digits of `value` (below 10^8) as bytes 0 to 9, the first digit
/// in the lowest byte: the number is split into halves of four digits, those
/// into pairs and the pairs into digits, every lane of the word at once.
/// Multiplying by 10486 / 2^20 divides by 100 exactly below 10^4, and
/// multiplying by 103 / 2^10 divides by 10 exactly below 100.
SPANREL_ALWAYS_INLINE std::uint64_t eight_digit_lanes(std::uint32_t value) {
    const std::uint64_t halves = value / 10000 | std::uint64_t{value % 10000} << 32;
    const std::uint64_t hundreds = (halves * 10486) >> 20 & 0x0000007f0000007fu;
    const std::uint64_t pairs = hundreds | (halves - hundreds * 100) << 16;
    const std::uint64_t tens = (pairs * 103) >> 10 & 0x000f000f000f000fu;
    return tens | (pairs - tens * 10) << 8;
}

/// Room for the digits of a rounded number, and behind them for the fixed
/// size copies of write_general.
constexpr std::size_t k_digit_room = 48;
constexpr std::size_t k_copy_size = 24; ///< more than the 17 digits at most

/// Stores eight digit lanes as characters.
SPANREL_ALWAYS_INLINE void store_digits(char* text, std::uint64_t lanes) {
    const std::uint64_t characters = lanes + 0x3030303030303030u;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(text, &characters, 8);
    } else {
        for (int k = 0; k < 8; ++k) {
            text[k] = static_cast<char>(characters >> (8 * k));
        }
    }
}

/// The digits of a rounded number without its trailing zeros.
struct DigitText {
    const char* text;
    int used; ///< digits up to the last nonzero one, at least one
};

/// Writes the `count` digits of `digits` (below 10^count, at least
/// 10^(count-1)) into `room`, with the trailing zeros counted on the lanes.
SPANREL_ALWAYS_INLINE DigitText write_digits(char* room, std::uint64_t digits, int count) {
    constexpr std::uint64_t eight = 100000000;
    if (count <= 8) {
        const std::uint64_t lanes = eight_digit_lanes(static_cast<std::uint32_t>(digits));
        store_digits(room, lanes);
        const int zeros = std::countl_zero(lanes) / 8;
        return {room + 8 - count, count - zeros};
    }
    if (count <= 16) {
        const std::uint64_t high = digits / eight;
        const std::uint64_t high_lanes = eight_digit_lanes(static_cast<std::uint32_t>(high));
        const std::uint64_t low_lanes =
            eight_digit_lanes(static_cast<std::uint32_t>(digits - high * eight));
        store_digits(room, high_lanes);
        store_digits(room + 8, low_lanes);
        const int zeros =
            low_lanes != 0 ? std::countl_zero(low_lanes) / 8 : 8 + std::countl_zero(high_lanes) / 8;
        return {room + 16 - count, count - zeros};
    }
    const std::uint64_t high = digits / eight / eight;
    const std::uint64_t middle = digits / eight % eight;
    store_digits(room, eight_digit_lanes(static_cast<std::uint32_t>(high)));
    store_digits(room + 8, eight_digit_lanes(static_cast<std::uint32_t>(middle)));
    store_digits(room + 16, eight_digit_lanes(static_cast<std::uint32_t>(digits % eight)));
    const char* text = room + 24 - count;
    int used = count;
    while (used > 1 && text[used - 1] == '0') {
        --used;
    }
    return {text, used};
}

/// The digit characters of the exact way, trailing zeros counted.
DigitText digit_text(const char* text, int count) {
    int used = count;
    while (used > 1 && text[used - 1] == '0') {
        --used;
    }
    return {text, used};
}

/// Writes `count` digit characters with the decimal exponent `exponent` the
/// way %g does at `at`: fixed notation from 10^-4 up to below 10^count, else
/// scientific with an exponent of at least three digits; trailing zeros (the
/// digits from `digits.used` on) and a bare point dropped. Every piece is
/// moved in a copy of `copy` characters, more than the digits it holds, so
/// the text must have that many readable and the target room for the copies
/// past the end. Returns the end of the notation.
template <std::size_t copy>
SPANREL_ALWAYS_INLINE char* write_notation(char* at, bool negative, DigitText digits, int count,
                                           int exponent) {
    const char* text = digits.text;
    const auto used = static_cast<std::size_t>(digits.used);
    at[0] = '-';
    at += negative ? 1 : 0;
    if (exponent >= 0 && exponent < count) {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        std::memcpy(at, text, copy);
        if (used <= whole) {
            return at + whole;
        }
        at[whole] = '.';
        std::memcpy(at + whole + 1, text + whole, copy);
        return at + used + 1;
    }
    if (exponent < 0 && exponent >= -4) {
        // "0.", then the zeros between the point and the first digit.
        std::memcpy(at, "0.000000", 8);
        std::memcpy(at + 1 - exponent, text, copy);
        return at + 1 - exponent + used;
    }
    at[0] = text[0];
    char* end = at + 1;
    if (used > 1) {
        at[1] = '.';
        std::memcpy(at + 2, text + 1, copy);
        end = at + used + 1;
    }
    const auto size = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
    end[0] = 'e';
    end[1] = exponent < 0 ? '-' : '+';
    end[2] = static_cast<char>('0' + size / 100);
    std::memcpy(end + 3, k_digit_pairs + 2 * (size % 100), 2);
    return end + 5;
}

/// write_notation into the k_general_text_max characters at `out`: straight
/// there with copies of 16 for up to 15 digits, whose copies end within that
/// room; for more through a line of its own, moved in one piece. The text
/// must have k_copy_size characters readable.
SPANREL_ALWAYS_INLINE char* write_general(char* out, bool negative, DigitText digits, int count,
                                          int exponent) {
    if (count <= 15) {
        return write_notation<16>(out, negative, digits, count, exponent);
    }
    char line[64];
    const char* end = write_notation<k_copy_size>(line, negative, digits, count, exponent);
    std::memcpy(out, line, k_general_text_max);
    return out + (end - line);
}

char* append_text(char* out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

/// The notation of zero, infinities, not-a-numbers, subnormals and of the
/// numbers the quick rounding gives up on, which are rounded on their exact
/// decimal expansion.
SPANREL_NEVER_INLINE char* append_uncommon(char* out, double value, int count) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63 != 0;
    const std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if ((bits >> 52 & 0x7ff) == 0x7ff) {
        if (mantissa != 0) {
            return append_text(out, negative ? "-nan" : "nan");
        }
        return append_text(out, negative ? "-inf" : "inf");
    }
    char room[k_digit_room];
    if ((bits << 1) == 0) {
        std::memset(room, '0', k_copy_size);
        return write_general(out, negative, {room, 1}, count, 0);
    }
    if ((bits >> 52 & 0x7ff) == 0) {
        // A subnormal: its mantissa with the leading bit moved on top.
        const int length = static_cast<int>(std::bit_width(mantissa));
        std::uint64_t digits = 0;
        int exponent = 0;
        if (round_quickly(mantissa << (64 - length), length - 1075, count, digits, exponent)) {
            return write_general(out, negative, write_digits(room, digits, count), count, exponent);
        }
    }
    const int exponent = round_exactly(value, count, room);
    return write_general(out, negative, digit_text(room, count), count, exponent);
}

/// The notation of nearly every number, on integers: normal ones, all else
/// out of line.
SPANREL_ALWAYS_INLINE char* append_quickly(char* out, double value, int count) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto biased = static_cast<unsigned>(bits >> 52 & 0x7ff);
    if (biased - 1 >= 0x7fe) {
        return append_uncommon(out, value, count); // zero, subnormal, infinite, not a number
    }
    // The mantissa with its leading bit on top, and that bit's power of two.
    const std::uint64_t normalised = (bits << 11) | std::uint64_t{1} << 63;
    const int binary_exponent = static_cast<int>(biased) - 1023;
    std::uint64_t digits = 0;
    int exponent = 0;
    if (!round_quickly(normalised, binary_exponent, count, digits, exponent)) {
        return append_uncommon(out, value, count);
    }
    char room[k_digit_room];
    return write_general(out, bits >> 63 != 0, write_digits(room, digits, count), count, exponent);
}

/// append_quickly with the digit count a constant, in a function of its own:
/// each copy keeps only its own path's registers.
template <int count> SPANREL_NEVER_INLINE char* append_with_digits(char* out, double value) {
    return append_quickly(out, value, count);
}

/// append_quickly for any other digit count.
SPANREL_NEVER_INLINE char* append_with_any_digits(char* out, double value, int count) {
    return append_quickly(out, value, count);
}

} // namespace

char* append_general(char* out, double value, int significant_digits) {
    assert(significant_digits >= 1 && significant_digits <= 17);
    switch (significant_digits) {
    case k_file_digits:
        return append_with_digits<k_file_digits>(out, value);
    case k_console_digits:
        return append_with_digits<k_console_digits>(out, value);
    default:
        return append_with_any_digits(out, value, significant_digits);
    }
}

std::string format_general(double value, int significant_digits) {
    char text[k_general_text_max];
    return std::string(text, append_general(text, value, significant_digits));
}

} // namespace spanrel
