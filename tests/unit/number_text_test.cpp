#include "text/decimal_scan.h"
#include "text/exact_decimal.h"
#include "text/general_notation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The formatter rounds most values by scaling with a power of ten and rounds
// on the exact decimal expansion next to a rounding tie; a wrong doubt margin
// or a wrong exponent guess shows as a difference from printf somewhere in here.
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

// The decimal exponent is read from the binade's power of ten: every power of
// ten a double comes near, from the subnormals to the largest, and the
// doubles on both sides of it, at the digit counts of the console, the file
// and the longest.
TEST(NumberText, DecadeBoundariesAgreeWithPrintf) {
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
TEST(NumberText, AgreesWithPrintfOnRandomBitPatterns) {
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

TEST(NumberText, NotANumberKeepsItsSign) {
    const double quiet = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(format_general(std::copysign(quiet, 1.0), 7), "nan");
    EXPECT_EQ(format_general(std::copysign(quiet, -1.0), 12), "-nan");
}

// Every digit count from 1 to 17 on numbers that round up through all nines,
// sit on exact ties, or need all 17 digits.
TEST(NumberText, EveryDigitCountAgreesWithPrintf) {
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

TEST(NumberText, LongestTextFitsTheBound) {
    const double value = -1.2345678901234567e-308;
    EXPECT_EQ(format_general(value, 17), "-1.2345678901234567e-308");
    EXPECT_LE(format_general(value, 17).size(), k_general_text_max);
}

// The notation is put together with copies of fixed size: none may reach
// past the room it is given, whatever the value and digit count.
TEST(NumberText, StaysWithinItsRoom) {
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

// Thresholds where the result turns to the next double, to infinity or to
// zero, and texts longer than the digits the reader keeps.
TEST(NumberText, ScanRoundsAtTheEdges) {
    const double largest = std::numeric_limits<double>::max();
    const double least = std::numeric_limits<double>::denorm_min();
    const std::string many_zeros(900, '0');
    const ScanCase cases[] = {
        {"1.7976931348623157e308", DecimalStatus::ok, largest, 22},
        // Just below and just above the midpoint between the largest double
        // and 2^1024, which rounds to even and so overflows.
        {"1.7976931348623158079e308", DecimalStatus::ok, largest, 25},
        {"1.797693134862315808e308", DecimalStatus::overflow, HUGE_VAL, 24},
        {"4.9406564584124654e-324", DecimalStatus::ok, least, 23},
        {"2.4703282292062328e-324", DecimalStatus::ok, least, 23},
        {"2.4703282292062327e-324", DecimalStatus::underflow, 0.0, 23},
        {"2.2250738585072011e-308", DecimalStatus::ok, 2.2250738585072011e-308, 23},
        {"2.2250738585072014e-308", DecimalStatus::ok, std::numeric_limits<double>::min(), 23},
        // 2^53 + 1 lies halfway between two doubles: to even, unless any
        // digit after it, however far, is nonzero.
        {"9007199254740993", DecimalStatus::ok, 9007199254740992.0, 16},
        {"9007199254740993.0000000000000000000000000001", DecimalStatus::ok, 9007199254740994.0,
         45},
        {"9007199254740995", DecimalStatus::ok, 9007199254740996.0, 16},
        {"123456789012345678901234567890", DecimalStatus::ok, 123456789012345678901234567890.0, 30},
        {"0.000000000000000000000000000001", DecimalStatus::ok, 1e-30, 32},
        {"1e22", DecimalStatus::ok, 1e22, 4},
        {"1e23", DecimalStatus::ok, 1e23, 4},
        {"8.589973e9", DecimalStatus::ok, 8.589973e9, 10},
        {"4.35e-306", DecimalStatus::ok, 4.35e-306, 9},
    };
    for (const ScanCase& c : cases) {
        const DecimalScan scan = scan_decimal(c.text);
        EXPECT_EQ(scan.status, c.status) << '"' << c.text << '"';
        EXPECT_EQ(scan.length, c.length) << '"' << c.text << '"';
        EXPECT_EQ(scan.value, c.value) << '"' << c.text << '"';
    }
    // Halfway texts with more digits than the reader keeps: the digits past
    // its capacity still break the tie.
    const std::string tie = "9007199254740993." + many_zeros;
    EXPECT_EQ(scan_decimal(tie).value, 9007199254740992.0);
    EXPECT_EQ(scan_decimal(tie + "1").value, 9007199254740994.0);
    EXPECT_EQ(scan_decimal("1" + many_zeros + "e-900").value, 1.0);
    EXPECT_EQ(scan_decimal("0." + many_zeros + "1e901").value, 1.0);
}

/// The status the scanner must give for what strtod read from the same text.
/// The double with these bits, the next one up and the midpoint between
/// them, exact in a long double of 64 mantissa bits.
struct Neighbours {
    double lower;
    double upper;
    long double middle;
};

Neighbours neighbours_at(std::uint64_t bits) {
    Neighbours pair{};
    std::memcpy(&pair.lower, &bits, sizeof pair.lower);
    pair.upper = std::nextafter(pair.lower, HUGE_VAL);
    pair.middle = (static_cast<long double>(pair.lower) + static_cast<long double>(pair.upper)) / 2;
    return pair;
}

DecimalStatus strtod_status(const std::string& text, double value) {
    if (std::isinf(value)) {
        return DecimalStatus::overflow;
    }
    if (value == 0.0 && text.find_first_of("123456789") < text.find_first_of("eE")) {
        return DecimalStatus::underflow;
    }
    return DecimalStatus::ok;
}

// Random texts of up to 60 digits with exponents across and beyond the
// double range, against the C library's correctly rounded strtod: the
// integer fast path and the exact way must both agree with it, and so must
// the overflow and underflow classification.
TEST(NumberText, ScanAgreesWithStrtod) {
    std::mt19937_64 random(20261218);
    int failures = 0;
    for (int k = 0; k < 200000; ++k) {
        const std::uint64_t shape = random();
        std::string text;
        if (shape % 3 == 0) {
            text += '-';
        }
        const int digits = 1 + static_cast<int>((shape >> 8) % ((shape >> 20) % 5 == 0 ? 60 : 20));
        const int point = static_cast<int>((shape >> 16) % static_cast<unsigned>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && (shape >> 28) % 2 == 0) {
                text += '.';
            }
            text += static_cast<char>('0' + random() % 10);
        }
        if ((shape >> 30) % 2 == 0) {
            text += (shape >> 31) % 2 == 0 ? "e-" : "e";
            text += std::to_string((shape >> 32) % ((shape >> 50) % 2 == 0 ? 400 : 30));
        }
        const DecimalScan scan = scan_decimal(text);
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const bool same = scan.length == static_cast<std::size_t>(end - text.c_str()) &&
                          scan.status == strtod_status(text, expected) &&
                          std::memcmp(&scan.value, &expected, sizeof expected) == 0;
        if (!same && ++failures <= 10) {
            ADD_FAILURE() << '"' << text << "\" scans to " << printf_general(scan.value, 17)
                          << " (status " << static_cast<int>(scan.status) << ", length "
                          << scan.length << "), strtod gives " << printf_general(expected, 17);
        }
    }
    EXPECT_EQ(failures, 0);
}

// Texts exactly halfway between two neighbouring doubles, a little below and
// a little above, with more digits than the reader keeps: to even, down and
// up. The midpoints are written exactly by printf
// from a long double, which holds them when it has 64 bits of mantissa.
TEST(NumberText, ScanRoundsHalfwayTextsToEven) {
    if (std::numeric_limits<long double>::digits < 64) {
        GTEST_SKIP() << "long double cannot hold the midpoints";
    }
    std::mt19937_64 random(88172645);
    int failures = 0;
    for (int k = 0; k < 10000; ++k) {
        std::uint64_t bits = random() >> 1;
        if (k % 3 == 0) {
            bits &= (std::uint64_t{1} << 52) - 1; // subnormal
        } else if (k % 3 == 1) {
            bits = (bits & ((std::uint64_t{1} << 52) - 1)) | (0x3e0 + bits % 0x40) << 52;
        }
        const Neighbours pair = neighbours_at(bits);
        if (!std::isfinite(pair.lower)) {
            continue;
        }
        std::vector<char> printed(1200);
        std::snprintf(printed.data(), printed.size(), "%.900Le", pair.middle);
        std::string text = printed.data();
        const std::size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        const std::string exponent = text.substr(e);
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        // The last nonzero digit one less, then nines: a hair below.
        std::string below = mantissa;
        --below[below.find_last_not_of('.')];
        below += std::string(100, '9');
        const double even = bits % 2 == 0 ? pair.lower : pair.upper;
        const struct {
            std::string text;
            double value;
        } checks[] = {{mantissa + exponent, even},
                      {below + exponent, pair.lower},
                      {mantissa + std::string(100, '0') + "1" + exponent, pair.upper}};
        for (const auto& check : checks) {
            const double value = scan_decimal(check.text).value;
            if (std::memcmp(&value, &check.value, sizeof value) != 0 && ++failures <= 10) {
                ADD_FAILURE() << check.text << " scans to " << printf_general(value, 17) << ", not "
                              << printf_general(check.value, 17);
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

/// What differs between scan_decimal and the exact reader on `text`, and
/// between both and strtod; empty when all agree bit for bit.
std::string quick_scan_disagreement(const std::string& text) {
    const DecimalScan quick = scan_decimal(text);
    const DecimalScan exact = scan_decimal_exactly(text);
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    const auto describe = [](const DecimalScan& scan) {
        return printf_general(scan.value, 17) + " (status " +
               std::to_string(static_cast<int>(scan.status)) + ", length " +
               std::to_string(scan.length) + ")";
    };
    if (quick.status != exact.status || quick.length != exact.length ||
        std::memcmp(&quick.value, &exact.value, sizeof quick.value) != 0) {
        return '"' + text + "\" scans to " + describe(quick) + ", the exact reader gives " +
               describe(exact);
    }
    if (exact.length != static_cast<std::size_t>(end - text.c_str()) ||
        exact.status != strtod_status(text, expected) ||
        std::memcmp(&exact.value, &expected, sizeof expected) != 0) {
        return '"' + text + "\" scans to " + describe(exact) + ", strtod gives " +
               printf_general(expected, 17);
    }
    return {};
}

// Mantissas of 16 to 19 significant digits, the ones %.17g and longer
// writers leave, with powers of ten across the whole double range and a
// little beyond, some behind leading zeros: the quick scaling must give the
// exact reader's double, status and length every time.
TEST(NumberText, LongMantissasAgreeWithTheExactReader) {
    std::mt19937_64 random(1812202619);
    int failures = 0;
    for (int k = 0; k < 100000; ++k) {
        const std::uint64_t shape = random();
        std::string text;
        if (shape % 2 == 0) {
            text += '-';
        }
        if ((shape >> 1) % 8 == 0) {
            text += std::string(1 + (shape >> 4) % 4, '0'); // leading zeros
        }
        const int digits = 16 + static_cast<int>((shape >> 8) % 4);
        const int point = static_cast<int>((shape >> 12) % static_cast<unsigned>(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && (shape >> 20) % 2 == 0) {
                text += '.';
            }
            // a first digit of zero would shorten the mantissa
            text += static_cast<char>('0' + (d == 0 ? 1 + random() % 9 : random() % 10));
        }
        // Written exponents from -345 to 325: with the digits, every binary
        // exponent from below the subnormals to beyond the largest double.
        const long long exponent = static_cast<long long>((shape >> 24) % 671) - 345;
        text += 'e' + std::to_string(exponent);
        const std::string disagreement = quick_scan_disagreement(text);
        if (!disagreement.empty() && ++failures <= 10) {
            ADD_FAILURE() << disagreement;
        }
    }
    EXPECT_EQ(failures, 0);
}

// The 17, 18 and 19 digit decimals nearest to the midpoint between two
// neighbouring doubles, and those a few units of the last digit off: the
// products that land within the error bound of halfway, where the quick
// scaling must hand over to the exact reader rather than guess.
TEST(NumberText, NearHalfwayLongMantissasAgreeWithTheExactReader) {
    if (std::numeric_limits<long double>::digits < 64) {
        GTEST_SKIP() << "long double cannot hold the midpoints";
    }
    std::mt19937_64 random(2026121819);
    int failures = 0;
    for (int k = 0; k < 3000; ++k) {
        std::uint64_t bits = random() >> 1;
        if (k % 4 == 0) {
            // near the least normal double, among the subnormals, and near the
            // largest double
            bits = (bits & ((std::uint64_t{1} << 52) - 1)) |
                   std::uint64_t{k % 8 == 0 ? bits % 4 : 2044u + bits % 3} << 52;
        }
        const Neighbours pair = neighbours_at(bits);
        if (!std::isfinite(pair.lower)) {
            continue;
        }
        for (int digits = 17; digits <= 19; ++digits) {
            char printed[64];
            std::snprintf(printed, sizeof printed, "%.*Le", digits - 1, pair.middle);
            const std::string text = printed;
            const std::size_t e = text.find('e');
            // The mantissa digits as an integer, moved by a few units.
            std::string whole = text.substr(0, 1) + text.substr(2, e - 2);
            const std::uint64_t nearest = std::strtoull(whole.c_str(), nullptr, 10);
            for (const int step : {-2, -1, 0, 1, 2}) {
                const std::string moved =
                    std::to_string(nearest + static_cast<std::uint64_t>(step));
                const std::string candidate =
                    moved + "e" + std::to_string(std::atoi(text.c_str() + e + 1) - (digits - 1));
                const std::string disagreement = quick_scan_disagreement(candidate);
                if (!disagreement.empty() && ++failures <= 10) {
                    ADD_FAILURE() << disagreement;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Long mantissas at the ends of the normal range, at exact powers of ten and
// at integers a double cannot hold.
TEST(NumberText, LongMantissasAtTheEdgesAgreeWithTheExactReader) {
    const char* const texts[] = {
        "1.7976931348623157e308",    // the largest double
        "1.7976931348623158e308",    // below the midpoint to infinity: the largest
        "1.7976931348623159e308",    // beyond it: overflow
        "179769313486231580793e287", // the midpoint itself, 21 digits
        "2.2250738585072014e-308",   // the least normal double
        "2.2250738585072011e-308",   // a subnormal just below it
        "2.2250738585072012e-308",   // rounds up to the least normal one
        "1.5e-308",                  // a subnormal
        "1.1125369292536007e-308",   // 2^-1023, a subnormal
        "4.9406564584124654e-324",   // the least subnormal
        "2.4703282292062327e-324",   // below half of it: underflow
        "9999999999999999999",       // the largest 19 digits
        "9007199254740993",          // 2^53 + 1, a tie to even
        "9007199254740995",          // 2^53 + 3, a tie to even upwards
        "1844674407370955161e1",     // near 2^64
        "1000000000000000000e-327",  // 19 digits, far below
        "0.00012345678901234567",    // leading zeros before 17 digits
        "-0.0000000000000000000001234567890123456789e-300",
        "12.345678901234567",
        "1234567890123456789e289", // just below the largest double
        "1234567890123456789e290", // above it
        "8.98846567431158e307",    // 2^1023
    };
    for (const char* const text : texts) {
        EXPECT_EQ(quick_scan_disagreement(text), "");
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
