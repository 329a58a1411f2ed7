#include "driver/number_text.h"
#include "driver/number_text_exact.h"

#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

// The quick notation is put together from small steps that must be inlined
// into it, with the digit count a constant there; the rare cases stay apart.
#if defined(__GNUC__)
#define SPANREL_ALWAYS_INLINE inline __attribute__((always_inline))
#define SPANREL_NEVER_INLINE __attribute__((noinline))
#else
#define SPANREL_ALWAYS_INLINE inline
#define SPANREL_NEVER_INLINE
#endif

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

// ---------------------------------------------------------------------------
// Notation.

/// 64 bits of a power of ten: 10^q is `mantissa` x 2^power, the mantissa's
/// top bit set and its lower bits cut off (exact for q from 0 to 27, whose
/// odd part 5^q fits), so that the cut is below 2^-63 of the power.
struct PowerOfTen {
    std::uint64_t mantissa;
    int power;
};

/// The powers of ten the notation scales by: a double's decimal exponent lies
/// in [-324, 308] and it is scaled to 1 to 17 digits, with a little room
/// kept at the top.
constexpr int k_table_power_min = -310;
constexpr int k_table_power_max = 342;
constexpr int k_table_size = k_table_power_max - k_table_power_min + 1;

/// A nonnegative integer of k_wide_limbs 32-bit limbs, least significant
/// first, for building the table when compiling.
constexpr int k_wide_limbs = 40;
struct WideInteger {
    std::uint32_t limb[k_wide_limbs] = {};
};

constexpr int bit_length(const WideInteger& n) {
    for (int k = k_wide_limbs - 1; k >= 0; --k) {
        if (n.limb[k] != 0) {
            return 32 * k + static_cast<int>(std::bit_width(n.limb[k]));
        }
    }
    return 0;
}

/// The 64 bits of `n` from bit `low` up (low >= 0, n below 2^(low + 64)).
constexpr std::uint64_t bits_from(const WideInteger& n, int low) {
    std::uint64_t result = 0;
    for (int bit = 63; bit >= 0; --bit) {
        const int at = low + bit;
        result = result << 1 | (n.limb[at / 32] >> (at % 32) & 1);
    }
    return result;
}

/// The top 64 bits of a nonzero `n` divided by 2^scale.
constexpr PowerOfTen leading_bits(const WideInteger& n, int scale) {
    const int length = bit_length(n);
    if (length <= 64) {
        return {bits_from(n, 0) << (64 - length), length - 64 - scale};
    }
    return {bits_from(n, length - 64), length - 64 - scale};
}

constexpr std::array<PowerOfTen, k_table_size> make_powers_of_ten() {
    std::array<PowerOfTen, k_table_size> table{};
    // Positive powers exactly, by repeated multiplication by ten.
    WideInteger n;
    n.limb[0] = 1;
    for (int q = 0; q <= k_table_power_max; ++q) {
        table[static_cast<std::size_t>(q - k_table_power_min)] = leading_bits(n, 0);
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : n.limb) {
            const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
    }
    // Negative powers as floor(2^scale / 10^-q), by repeated division by ten:
    // flooring at every step floors the whole quotient.
    constexpr int scale = 32 * k_wide_limbs - 1;
    WideInteger d;
    d.limb[k_wide_limbs - 1] = std::uint32_t{1} << 31;
    for (int q = -1; q >= k_table_power_min; --q) {
        std::uint64_t rest = 0;
        for (int k = k_wide_limbs - 1; k >= 0; --k) {
            const std::uint64_t part = rest << 32 | d.limb[k];
            d.limb[k] = static_cast<std::uint32_t>(part / 10);
            rest = part % 10;
        }
        table[static_cast<std::size_t>(q - k_table_power_min)] = leading_bits(d, scale);
    }
    return table;
}

constexpr std::array<PowerOfTen, k_table_size> k_powers_of_ten = make_powers_of_ten();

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

/// The high 64 bits of the 128-bit product a x b.
SPANREL_ALWAYS_INLINE std::uint64_t multiply_high(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    return static_cast<std::uint64_t>(static_cast<Wide>(a) * b >> 64);
#else
    const std::uint64_t a_low = a & 0xffffffffu, a_high = a >> 32;
    const std::uint64_t b_low = b & 0xffffffffu, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t low_high = a_low * b_high;
    const std::uint64_t middle =
        (low_low >> 32) + (high_low & 0xffffffffu) + (low_high & 0xffffffffu);
    return a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32);
#endif
}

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
        return false; // never, but where the binade table lacks a power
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
    if (rounded < k_integer_powers_of_ten[count - 1]) {
        return false; // never, by the error bound; the exact way is safe
    }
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

namespace {

/// Reads the mantissa digits `mantissa` (digits with at most one point, at
/// least one digit) times 10^exponent on its exact decimal digits, for the
/// numbers the quick way cannot take.
SPANREL_NEVER_INLINE DecimalScan scan_exactly(std::string_view mantissa, long long exponent,
                                              bool negative) {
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
