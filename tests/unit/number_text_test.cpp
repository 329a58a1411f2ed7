#include "driver/number_text.h"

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

TEST(NumberText, GeneralNotation) {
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

// The formatter rounds most values by scaling with a power of ten and falls
// back to the library next to a rounding tie; a wrong doubt margin or a wrong
// exponent guess shows as a difference from printf somewhere in here.
TEST(NumberText, AgreesWithPrintfEverywhere) {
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

TEST(NumberText, LongestTextFitsTheBound) {
    const double value = -1.2345678901234567e-308;
    EXPECT_EQ(format_general(value, 17), "-1.2345678901234567e-308");
    EXPECT_LE(format_general(value, 17).size(), k_general_text_max);
}

struct ScanCase {
    const char* text;
    DecimalStatus status;
    double value;
    std::size_t length;
};

TEST(NumberText, ScanDecimal) {
    const ScanCase cases[] = {
        {"12", DecimalStatus::ok, 12.0, 2},
        {"12.dat", DecimalStatus::ok, 12.0, 3},
        {"-3.5e2x", DecimalStatus::ok, -350.0, 6},
        {"+.5", DecimalStatus::ok, 0.5, 3},
        {"5.", DecimalStatus::ok, 5.0, 2},
        {"1E+3", DecimalStatus::ok, 1000.0, 4},
        {"1e", DecimalStatus::ok, 1.0, 1},
        {"1e+", DecimalStatus::ok, 1.0, 1},
        {"7e-x", DecimalStatus::ok, 7.0, 1},
        {"0.1", DecimalStatus::ok, 0.1, 3},
        {"99999.99999999999", DecimalStatus::ok, 99999.99999999999, 17},
        {"1e-310", DecimalStatus::ok, 1e-310, 6},
        {"000000000000000000000000001", DecimalStatus::ok, 1.0, 27},
        {"0e999999", DecimalStatus::ok, 0.0, 8},
        {"1e999", DecimalStatus::overflow, HUGE_VAL, 5},
        {"-1e999", DecimalStatus::overflow, -HUGE_VAL, 6},
        {"1000e306", DecimalStatus::overflow, HUGE_VAL, 8},
        {"1e-999", DecimalStatus::underflow, 0.0, 6},
        {"0.0001e-330", DecimalStatus::underflow, 0.0, 11},
        {"1e99999999999999999999", DecimalStatus::overflow, HUGE_VAL, 22},
        {"", DecimalStatus::none, 0.0, 0},
        {"abc", DecimalStatus::none, 0.0, 0},
        {"-", DecimalStatus::none, 0.0, 0},
        {".", DecimalStatus::none, 0.0, 0},
        {"-.e5", DecimalStatus::none, 0.0, 0},
        {" 1", DecimalStatus::none, 0.0, 0},
        {"inf", DecimalStatus::none, 0.0, 0},
        {"nan", DecimalStatus::none, 0.0, 0},
        {"-r", DecimalStatus::none, 0.0, 0},
    };
    for (const ScanCase& c : cases) {
        const DecimalScan scan = scan_decimal(c.text);
        EXPECT_EQ(scan.status, c.status) << '"' << c.text << '"';
        EXPECT_EQ(scan.length, c.length) << '"' << c.text << '"';
        if (c.status != DecimalStatus::none) {
            EXPECT_EQ(scan.value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(NumberText, ScanKeepsTheSignOfZero) {
    EXPECT_TRUE(std::signbit(scan_decimal("-0").value));
    EXPECT_TRUE(std::signbit(scan_decimal("-1e-999").value));
    EXPECT_FALSE(std::signbit(scan_decimal("0").value));
}

TEST(NumberText, HexFloatStopsAtTheX) {
    const DecimalScan scan = scan_decimal("0x1p3");
    EXPECT_EQ(scan.status, DecimalStatus::ok);
    EXPECT_EQ(scan.value, 0.0);
    EXPECT_EQ(scan.length, 1u);
}

} // namespace
} // namespace spanrel
