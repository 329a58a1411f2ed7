/*
 * Recognises names such as "4-4edge.dat" and writes the matching arc of the unit circle as type 2
 * lines, with coordinates rounded to four decimals.
 */
#include "curves/edge_primitives.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "text/decimal_scan.h"
#include "text/general_notation.h"

namespace spanrel {

namespace {

/// A whole number of 1 to 3 digits without a leading zero at the start of
/// `text`, taken off it. 0 when there is none.
int take_count(std::string_view& text) {
    std::size_t length = 0;
    int value = 0;
    while (length < text.size() && length < 3 && is_decimal_digit(text[length])) {
        value = value * 10 + (text[length] - '0');
        ++length;
    }
    // On refusal `text` is left as it was; a fourth digit refuses the number rather than splitting
    // it.
    if (length == 0 || text[0] == '0' || (length < text.size() && is_decimal_digit(text[length]))) {
        return 0;
    }
    text.remove_prefix(length);
    return value;
}

void append_point(std::string& text, double angle) {
    text += primitive_number(std::cos(angle));
    text += " 0 ";
    text += primitive_number(std::sin(angle));
}

} // namespace

std::string primitive_number(double value) {
    constexpr double k_scale = 10000.0; // 10 to the power k_primitive_decimals
    const double scaled = std::round(value * k_scale);
    // Keeps the cast below in range, and also sends infinities and not-a-number this way.
    if (!(std::fabs(scaled) < 1e15)) {
        return format_general(value, k_console_digits);
    }
    std::int64_t units = static_cast<std::int64_t>(scaled);
    std::string text;
    // The sign comes from the rounded units, so a tiny negative sine prints "0", not "-0".
    if (units < 0) {
        text += '-';
        units = -units;
    }
    std::int64_t whole = units / 10000;
    std::int64_t fraction = units % 10000;
    text += std::to_string(whole);
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        // Restores the zeros the integer lost: 0.05 is 500 units, padded to "0500", then trimmed
        // to "05".
        digits.insert(0, static_cast<std::size_t>(k_primitive_decimals) - digits.size(), '0');
        while (digits.back() == '0') {
            digits.pop_back();
        }
        text += '.';
        text += digits;
    }
    return text;
}

bool builtin_edge_primitive(std::string_view name, std::string& text) {
    int family = 16;
    if (name.starts_with("48/")) {
        family = 48;
        name.remove_prefix(3);
    } else if (name.starts_with("8/")) {
        family = 8;
        name.remove_prefix(2);
    }
    const int numerator = take_count(name);
    if (numerator == 0 || !name.starts_with("-")) {
        return false;
    }
    name.remove_prefix(1);
    const int denominator = take_count(name);
    // The denominator must divide the family for the arc to end on one of its points.
    if (denominator == 0 || name != "edge.dat" || family % denominator != 0 ||
        numerator > denominator) {
        return false;
    }
    // "1-4edge.dat" gives 4 segments of 16, "48/1-4edge.dat" 12 of 48.
    const int segments = numerator * (family / denominator);
    std::string lines;
    for (int k = 0; k < segments; ++k) {
        lines += "2 24 ";
        append_point(lines, 2.0 * std::numbers::pi * k / family);
        lines += ' ';
        // The same expression as the next segment's start, so the shared point is written
        // identically.
        append_point(lines, 2.0 * std::numbers::pi * (k + 1) / family);
        lines += "\r\n";
    }
    // `text` changes only on success.
    text = std::move(lines);
    return true;
}

} // namespace spanrel
