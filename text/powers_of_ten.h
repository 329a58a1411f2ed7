// The 64-bit powers of ten that the notation and the decimal scanner scale
// by, built when compiling, and the 128-bit product they are applied with.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "text/inline_hints.h"

namespace spanrel {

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

inline constexpr std::array<PowerOfTen, k_table_size> k_powers_of_ten = make_powers_of_ten();

/// The powers of ten that a double holds exactly.
inline constexpr double k_exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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

} // namespace spanrel
