// The general notation of text/general_notation.cpp: C's %g, correctly
// rounded, against a table and against the C library's printf everywhere.
#include "text/general_notation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace spanrel {
namespace {

struct GeneralCase {
    double value;
    int digits;
    const char* text;
};

TEST(GeneralNotation, TableOfValues) {
    const GeneralCase cases[] = {
        // Console echo, 12 digits.
        {100000.0, 12, "100000"},
        {0.00001, 12, "1e-005"},
        {25.0, 12, "25"},
        {100.5, 12, "100.5"},
        {-100.0, 12, "-100"},
        {0.0, 12, "0"},
        {-0.0, 12, "-0"},
        {99999.99999999999, 12, "100000"},
        {123456789012.0, 12, "123456789012"},
        {1234567890123.0, 12, "1.23456789012e+012"},
        {0.1, 12, "0.1"},
        {1e-300, 12, "1e-300"},
        {1e300, 12, "1e+300"},
        {std::numeric_limits<double>::denorm_min(), 12, "4.94065645841e-324"},
        // Surface file, 7 digits.
        {10.0, 7, "10"},
        {0.5, 7, "0.5"},
        {1.23456789, 7, "1.234568"},
        {-2.5, 7, "-2.5"},
        {12345678.0, 7, "1.234568e+007"},
        {0.0000123, 7, "1.23e-005"},
        {3.5527136788005e-15, 7, "3.552714e-015"},
        {1234567.0, 7, "1234567"},
        {9999999.5, 7, "1e+007"},
        {0.0001, 7, "0.0001"},
        {0.000099999996, 7, "0.0001"},
        {0.000099999994, 7, "9.999999e-005"},
        {9.999999999999998, 7, "10"},
        {8.571428571428571, 7, "8.571429"},
        // Rounding is to nearest on the exact binary value: 0.125 is a tie
        // that goes to even, 2.675 lies below its decimal text.
        {0.125, 2, "0.12"},
        {2.675, 3, "2.67"},
        // Infinities from the command line, such as -l 1e999.
        {HUGE_VAL, 12, "inf"},
        {-HUGE_VAL, 7, "-inf"},
    };
    for (const GeneralCase& c : cases) {
        EXPECT_EQ(format_general(c.value, c.digits), c.text)
            << "value " << c.value << " with " << c.digits << " digits";
    }
}

/// The C library's %.*g with the exponent widened to three digits: the
/// notation the formatter must reproduce.
std::string printf_general(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    std::string result = text;
    const std::size_t e = result.find('e');
    if (e != std::string::npos && result.size() - (e + 2) < 3) {
        result.insert(e + 2, 3 - (result.size() - (e + 2)), '0');
    }
    return result;
}

// The formatter rounds most values by scaling with a power of ten and rounds
// on the exact decimal expansion next to a rounding tie; a wrong doubt margin
// or a wrong exponent guess shows as a difference from printf somewhere in here.
TEST(GeneralNotation, AgreesWithPrintfEverywhere) {
    std::mt19937_64 random(20261218);
    std::vector<double> values;
    for (int k = 0; k < 100000; ++k) {
        // Uniform over the bit patterns of finite doubles.
        std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> power(-8, 16);
    for (int k = 0; k < 100000; ++k) {
        values.push_back(unit(random) * std::pow(10.0, power(random)));
    }
    // Decimal ties and their neighbours at 7 and 12 digits, at every scale
    // the quick path takes.
    std::uniform_int_distribution<std::int64_t> mantissa(1000000, 9999999);
    std::uniform_int_distribution<std::int64_t> long_mantissa(100000000000, 999999999999);
    for (int k = 0; k < 40000; ++k) {
        const int scale = power(random);
        for (const double tie :
             {(static_cast<double>(mantissa(random)) + 0.5) * std::pow(10.0, scale - 6),
              (static_cast<double>(long_mantissa(random)) + 0.5) * std::pow(10.0, scale - 11)}) {
            values.push_back(tie);
            values.push_back(std::nextafter(tie, 0.0));
            values.push_back(std::nextafter(tie, HUGE_VAL));
        }
    }
    // Powers of ten and the doubles beside them, where the exponent guess
    // is most likely off.
    for (int p = -10; p <= 20; ++p) {
        const double ten = std::pow(10.0, p);
        for (const double v : {ten, std::nextafter(ten, 0.0), std::nextafter(ten, HUGE_VAL),
                               ten * 0.99999995, ten * 0.9999999999995}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    // Sub-segment coordinates as the walk makes them.
    for (int c = 1; c < 400; ++c) {
        const double step = 10.0 * (1.0 / c);
        for (int k = 0; k < c; ++k) {
            values.push_back(k * step + 0.1);
        }
    }

    int failures = 0;
    for (const double value : values) {
        for (const int digits : {k_file_digits, k_console_digits}) {
            const std::string expected = printf_general(value, digits);
            const std::string actual = format_general(value, digits);
            if (actual != expected && ++failures <= 10) {
                ADD_FAILURE() << "value " << printf_general(value, 17) << " with " << digits
                              << " digits: " << actual << ", printf gives " << expected;
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << 2 * values.size() << " values";
}

// The decimal exponent is read from the binade's power of ten: every power of
// ten a double comes near, from the subnormals to the largest, and the
// doubles on both sides of it, at the digit counts of the console, the file
// and the longest.
TEST(GeneralNotation, DecadeBoundariesAgreeWithPrintf) {
    int failures = 0;
    for (int p = -323; p <= 308; ++p) {
        const std::string text = "1e" + std::to_string(p);
        const double ten = std::strtod(text.c_str(), nullptr);
        const double below = std::nextafter(ten, 0.0);
        for (const double v :
             {ten, below, std::nextafter(below, 0.0), std::nextafter(ten, HUGE_VAL), -ten}) {
            for (const int digits : {k_file_digits, k_console_digits, 17}) {
                const std::string expected = printf_general(v, digits);
                const std::string actual = format_general(v, digits);
                if (actual != expected && ++failures <= 10) {
                    ADD_FAILURE() << "value " << printf_general(v, 17) << " with " << digits
                                  << " digits: " << actual << ", printf gives " << expected;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Bit patterns over the whole range of doubles: subnormals, the extremes of
// the exponent, and the scales of model coordinates, where nearly every
// number takes the rounding on integers and a wrong error bound, a wrong
// table entry or a wrong exponent guess shows as a difference from printf.
TEST(GeneralNotation, AgreesWithPrintfOnRandomBitPatterns) {
    std::mt19937_64 random(7382917);
    constexpr std::uint64_t mantissa_mask = (std::uint64_t{1} << 52) - 1;
    long long compared = 0;
    int failures = 0;
    for (int k = 0; k < 1500000; ++k) {
        std::uint64_t bits = random();
        switch (k % 4) {
        case 0:
            break; // any pattern
        case 1:    // 1e-10 to 1e19
            bits = (bits & ~(std::uint64_t{0x7ff} << 52)) | (0x3dd + bits % 0x60) << 52;
            break;
        case 2: // subnormal, or close above the least normal numbers
            bits &= (std::uint64_t{1} << 63) | mantissa_mask | (std::uint64_t{bits % 2} << 52);
            break;
        default: // few mantissa bits: short decimal expansions and exact ties
            bits &= ~(mantissa_mask >> (bits % 52));
            break;
        }
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
            continue;
        }
        for (const int digits : {k_file_digits, k_console_digits}) {
            ++compared;
            const std::string expected = printf_general(value, digits);
            const std::string actual = format_general(value, digits);
            if (actual != expected && ++failures <= 10) {
                ADD_FAILURE() << "bits " << std::hex << bits << std::dec << " with " << digits
                              << " digits: " << actual << ", printf gives " << expected;
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << compared << " values";
}

TEST(GeneralNotation, NotANumberKeepsItsSign) {
    const double quiet = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(format_general(std::copysign(quiet, 1.0), 7), "nan");
    EXPECT_EQ(format_general(std::copysign(quiet, -1.0), 12), "-nan");
}

// Every digit count from 1 to 17 on numbers that round up through all nines,
// sit on exact ties, or need all 17 digits.
TEST(GeneralNotation, EveryDigitCountAgreesWithPrintf) {
    const double values[] = {9.5,     0.95,      99.5,       9.999999999999999e22,
                             0.125,   2.5,       1.5e-5,     1e-4,
                             99999.5, 1234567.5, 1e15,       1e16,
                             1e17,    5e-324,    2.225e-308, 1.7976931348623157e308,
                             0.3,     2.0 / 3.0, 1e-5,       123456789012345678.0};
    for (const double value : values) {
        for (int digits = 1; digits <= 17; ++digits) {
            for (const double signed_value : {value, -value}) {
                EXPECT_EQ(format_general(signed_value, digits),
                          printf_general(signed_value, digits))
                    << "value " << printf_general(signed_value, 17) << " with " << digits
                    << " digits";
            }
        }
    }
}

TEST(GeneralNotation, LongestTextFitsTheBound) {
    const double value = -1.2345678901234567e-308;
    EXPECT_EQ(format_general(value, 17), "-1.2345678901234567e-308");
    EXPECT_LE(format_general(value, 17).size(), k_general_text_max);
}

// The notation is put together with copies of fixed size: none may reach
// past the room it is given, whatever the value and digit count.
TEST(GeneralNotation, StaysWithinItsRoom) {
    std::mt19937_64 random(42);
    const double fixed[] = {-1.2345678901234567e-308,
                            -123456789012345.6,
                            -0.00012345678901234567,
                            -1e300,
                            -0.0,
                            -HUGE_VAL};
    for (int k = 0; k < 20000; ++k) {
        double value = fixed[k % 6];
        if (k >= 6 * 17) {
            std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        }
        const int digits = 1 + k % 17;
        char room[k_general_text_max + 16];
        std::memset(room, '#', sizeof room);
        const char* end = append_general(room, value, digits);
        const std::string text(static_cast<const char*>(room), end);
        EXPECT_LE(text.size(), k_general_text_max);
        EXPECT_EQ(std::string(room + k_general_text_max, 16), std::string(16, '#'))
            << "value " << text << " with " << digits << " digits";
        if (std::isfinite(value)) {
            EXPECT_EQ(text, printf_general(value, digits));
        }
    }
}

} // namespace
} // namespace spanrel
