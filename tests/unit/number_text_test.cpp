#include "driver/number_text.h"

#include <cmath>
#include <limits>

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
