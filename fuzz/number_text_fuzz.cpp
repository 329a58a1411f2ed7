// Checks the number notation against the C library on arbitrary doubles and
// the decimal scanner against strtod on arbitrary text.
//
// Input: bytes 0 to 7 are the bit pattern of a double (little end first);
// byte 8 picks a further digit count from 1 to 17; the rest is a text that
// the scanner reads.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "text/decimal_scan.h"
#include "text/exact_decimal.h"
#include "text/general_notation.h"
#include "text/plain_number.h"

namespace {

using namespace spanrel;

std::uint64_t bits_of(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

/// printf's "%.*g" with the exponent widened to three digits: the notation
/// append_general promises on every platform.
std::string reference_general(double value, int digits) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, "%.*g", digits, value);
    SPANREL_FUZZ_CHECK(length > 0 && static_cast<std::size_t>(length) < sizeof text);
    std::string result(text, static_cast<std::size_t>(length));
    const std::size_t e = result.find('e');
    if (e != std::string::npos) {
        const std::size_t exponent_digits = result.size() - (e + 2);
        if (exponent_digits < 3) {
            result.insert(e + 2, 3 - exponent_digits, '0');
        }
    }
    return result;
}

/// The scanner's reading of `text` must be strtod's: the same characters
/// taken and the same double, for every text that begins with a decimal
/// number; the scanner takes nothing else (strtod's white space, "inf",
/// "nan" and hex floats are no numbers to it).
void check_scan(std::string_view text) {
    const DecimalScan scan = scan_decimal(text);
    // The quick ways read exactly what the exact reader reads.
    const DecimalScan exact = scan_decimal_exactly(text);
    SPANREL_FUZZ_CHECK(exact.status == scan.status && exact.length == scan.length &&
                       bits_of(exact.value) == bits_of(scan.value));
    // The quick reading of plain numbers reads what the exact reader reads,
    // up to white space or the text's end.
    const char* at = text.data();
    double plain = 0.0;
    if (read_plain_number(at, text.data() + text.size(), plain)) {
        SPANREL_FUZZ_CHECK(exact.status == DecimalStatus::ok &&
                           exact.length == static_cast<std::size_t>(at - text.data()) &&
                           bits_of(exact.value) == bits_of(plain));
        SPANREL_FUZZ_CHECK(exact.length == text.size() || is_c_space(text[exact.length]));
    }
    // So does the reading of plain numbers in a text whose end is marked
    // (a std::string's NUL), where white space or the end follows.
    const std::string marked(text);
    const char* marked_at = marked.data();
    double marked_value = 0.0;
    if (read_marked_plain_number(marked_at, marked_value)) {
        const auto length = static_cast<std::size_t>(marked_at - marked.data());
        SPANREL_FUZZ_CHECK(length > 0 && length <= marked.size());
        if (length == marked.size() || is_c_space(marked[length])) {
            SPANREL_FUZZ_CHECK(exact.status == DecimalStatus::ok && exact.length == length &&
                               bits_of(exact.value) == bits_of(marked_value));
        }
    }
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        ++pos;
    }
    const bool digit_first = pos < text.size() && is_decimal_digit(text[pos]);
    const bool point_first =
        pos + 1 < text.size() && text[pos] == '.' && is_decimal_digit(text[pos + 1]);
    if (!digit_first && !point_first) {
        SPANREL_FUZZ_CHECK(scan.status == DecimalStatus::none && scan.length == 0);
        return;
    }
    SPANREL_FUZZ_CHECK(scan.status != DecimalStatus::none);
    if (digit_first && text[pos] == '0' && pos + 1 < text.size() &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        // strtod reads a hex float here; the scanner stops after the 0.
        SPANREL_FUZZ_CHECK(scan.length == pos + 1 && scan.status == DecimalStatus::ok);
        return;
    }
    const std::string copy(text); // strtod stops at a NUL byte, as the scanner does
    char* end = nullptr;
    const double expected = std::strtod(copy.c_str(), &end);
    SPANREL_FUZZ_CHECK(static_cast<std::size_t>(end - copy.c_str()) == scan.length);
    SPANREL_FUZZ_CHECK(bits_of(scan.value) == bits_of(expected));
    SPANREL_FUZZ_CHECK((scan.status == DecimalStatus::overflow) == std::isinf(expected));
}

/// append_general at `digits` must be the reference notation, fit its
/// bound, and read back as strtod reads it.
void check_format(double value, int digits) {
    char text[k_general_text_max + 8];
    const char* end = append_general(text, value, digits);
    const std::size_t length = static_cast<std::size_t>(end - text);
    SPANREL_FUZZ_CHECK(length >= 1 && length <= k_general_text_max);
    const std::string_view written(text, length);
    SPANREL_FUZZ_CHECK(written == reference_general(value, digits));
    SPANREL_FUZZ_CHECK(format_general(value, digits) == written);
    if (std::isfinite(value)) {
        check_scan(written);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) {
        return -1;
    }
    std::uint64_t bits = 0;
    for (int k = 7; k >= 0; --k) {
        bits = bits << 8 | data[k];
    }
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);

    // A NaN is never formatted: no coordinate or option value can be one.
    if (!std::isnan(value)) {
        check_format(value, k_file_digits);
        check_format(value, k_console_digits);
        if (size > 8) {
            check_format(value, 1 + data[8] % 17);
        }
        if (std::isfinite(value)) {
            // Seventeen digits tell every double apart.
            const std::string exact = format_general(value, 17);
            const DecimalScan scan = scan_decimal(exact);
            SPANREL_FUZZ_CHECK(scan.status == DecimalStatus::ok && scan.length == exact.size());
            SPANREL_FUZZ_CHECK(bits_of(scan.value) == bits);
        }
    }
    if (size > 9) {
        check_scan(std::string_view(reinterpret_cast<const char*>(data + 9), size - 9));
    }
    return 0;
}
