// The decimal scanning of text/decimal_scan.cpp: a table of texts, the
// rounding at the edges of the double range and halfway between doubles,
// against the C library's strtod and the exact reader of
// text/exact_decimal.cpp.
#include "text/decimal_scan.h"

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

#include "text/exact_decimal.h"

namespace spanrel {
namespace {

/// `value` with every digit it needs, for failure messages.
std::string shown(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

struct ScanCase {
    const char* text;
    DecimalStatus status;
    double value;
    std::size_t length;
};

TEST(DecimalScan, TableOfTexts) {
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
TEST(DecimalScan, RoundsAtTheEdges) {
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
TEST(DecimalScan, AgreesWithStrtod) {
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
            ADD_FAILURE() << '"' << text << "\" scans to " << shown(scan.value, 17) << " (status "
                          << static_cast<int>(scan.status) << ", length " << scan.length
                          << "), strtod gives " << shown(expected, 17);
        }
    }
    EXPECT_EQ(failures, 0);
}

// Texts exactly halfway between two neighbouring doubles, a little below and
// a little above, with more digits than the reader keeps: to even, down and
// up. The midpoints are written exactly by printf
// from a long double, which holds them when it has 64 bits of mantissa.
TEST(DecimalScan, RoundsHalfwayTextsToEven) {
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
                ADD_FAILURE() << check.text << " scans to " << shown(value, 17) << ", not "
                              << shown(check.value, 17);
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
        return shown(scan.value, 17) + " (status " + std::to_string(static_cast<int>(scan.status)) +
               ", length " + std::to_string(scan.length) + ")";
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
               shown(expected, 17);
    }
    return {};
}

// Mantissas of 16 to 19 significant digits, the ones %.17g and longer
// writers leave, with powers of ten across the whole double range and a
// little beyond, some behind leading zeros: the quick scaling must give the
// exact reader's double, status and length every time.
TEST(DecimalScan, LongMantissasAgreeWithTheExactReader) {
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
TEST(DecimalScan, NearHalfwayLongMantissasAgreeWithTheExactReader) {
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
TEST(DecimalScan, LongMantissasAtTheEdgesAgreeWithTheExactReader) {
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

TEST(DecimalScan, KeepsTheSignOfZero) {
    EXPECT_TRUE(std::signbit(scan_decimal("-0").value));
    EXPECT_TRUE(std::signbit(scan_decimal("-1e-999").value));
    EXPECT_FALSE(std::signbit(scan_decimal("0").value));
}

TEST(DecimalScan, HexFloatStopsAtTheX) {
    const DecimalScan scan = scan_decimal("0x1p3");
    EXPECT_EQ(scan.status, DecimalStatus::ok);
    EXPECT_EQ(scan.value, 0.0);
    EXPECT_EQ(scan.length, 1u);
}

} // namespace
} // namespace spanrel
