#include "driver/number_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace spanrel {

char* append_general(char* out, double value, int significant_digits) {
    assert(significant_digits >= 1 && significant_digits <= 17);
    if (std::isinf(value)) {
        const char* text = value < 0 ? "-inf" : "inf";
        const std::size_t length = std::strlen(text);
        std::memcpy(out, text, length);
        return out + length;
    }
    // to_chars in general format with a precision is printf's %.*g, correctly
    // rounded; only its exponent needs widening to the three digits LDraw tools
    // have always written.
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

std::string format_general(double value, int significant_digits) {
    char text[k_general_text_max];
    return std::string(text, append_general(text, value, significant_digits));
}

static bool is_digit(char c) {
    return c >= '0' && c <= '9';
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
    while (pos < size && is_digit(text[pos])) {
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
        while (pos < size && is_digit(text[pos])) {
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
        if (exp_pos < size && is_digit(text[exp_pos])) {
            while (exp_pos < size && is_digit(text[exp_pos])) {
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
