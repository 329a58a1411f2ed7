#include "curves/ldraw_lines.h"

#include <cstdint>

#include "text/decimal_scan.h"
#include "text/powers_of_ten.h"

namespace spanrel {

namespace {

void skip_space(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && is_c_space(text[pos])) {
        ++pos;
    }
}

/// The next field: the characters up to the next white space.
std::string_view take_field(std::string_view text, std::size_t& pos) {
    skip_space(text, pos);
    const std::size_t start = pos;
    while (pos < text.size() && !is_c_space(text[pos])) {
        ++pos;
    }
    return text.substr(start, pos - start);
}

/// Why a field is no number; "" when it is one.
constexpr const char* k_not_a_number = "not a number";
constexpr const char* k_beyond_range = "beyond the range of numbers";

/// The most digits a plain number may have for the quick reading: its
/// digits as an integer stay below 2^53, exact in a double.
constexpr int k_plain_digits_max = 15;

/// Reads a plain number at `pos` (a sign, at most 15 digits with a point
/// among or after them, no exponent) that ends at white space or the line's
/// end, as most LDraw numbers are written: its digits as an integer divided
/// by the power of ten of its fraction, both exact, so that the one rounding
/// of the division gives the nearest double, as scan_decimal does. False,
/// `pos` unchanged, for anything else.
bool take_plain_number(std::string_view text, std::size_t& pos, double& value) {
    std::size_t at = pos;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        ++at;
    }
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = -1; ///< digits after the point, -1 before a point
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            ++count;
            fraction += fraction >= 0 ? 1 : 0;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    if (count == 0 || count > k_plain_digits_max || (at < text.size() && !is_c_space(text[at]))) {
        return false;
    }
    const double magnitude =
        static_cast<double>(digits) /
        k_exact_powers_of_ten[static_cast<std::size_t>(fraction < 0 ? 0 : fraction)];
    value = negative ? -magnitude : magnitude;
    pos = at;
    return true;
}

/// The next field as a finite number: "" and its value, or what it is not.
/// The number is scanned where the field starts: the field is one when the
/// number ends where the field does, at white space or the line's end.
const char* take_number(std::string_view text, std::size_t& pos, double& value) {
    skip_space(text, pos);
    if (take_plain_number(text, pos, value)) {
        return "";
    }
    const DecimalScan scan = scan_decimal(text.substr(pos));
    pos += scan.length;
    if (scan.status == DecimalStatus::none || (pos < text.size() && !is_c_space(text[pos]))) {
        return k_not_a_number;
    }
    if (scan.status == DecimalStatus::overflow) {
        return k_beyond_range;
    }
    value = scan.value;
    return "";
}

ParsedLine invalid(const char* problem) {
    ParsedLine line;
    line.kind = LineKind::invalid;
    line.problem = problem;
    return line;
}

} // namespace

ParsedLine parse_ldraw_line(std::string_view text) {
    std::size_t pos = 0;
    const std::string_view type = take_field(text, pos);
    ParsedLine line;
    if (type.empty()) {
        return line;
    }
    if (type.size() != 1 || type[0] < '0' || type[0] > '5') {
        return invalid("not an LDraw line (it must begin with a line type 0 to 5)");
    }
    if (type[0] == '0') {
        line.kind = LineKind::comment;
        return line;
    }
    if (type[0] >= '3') {
        line.kind = LineKind::other;
        return line;
    }
    line.colour = take_field(text, pos);
    if (type[0] == '2') {
        double v[6];
        for (double& value : v) {
            const char* wrong = take_number(text, pos, value);
            if (wrong == k_beyond_range) {
                return invalid("an edge line holds a number beyond the range of numbers");
            }
            if (*wrong != '\0') {
                return invalid("an edge line needs a colour and six numbers");
            }
        }
        skip_space(text, pos);
        if (pos != text.size()) {
            return invalid("an edge line has more than a colour and six numbers");
        }
        line.kind = LineKind::edge;
        line.a = Point3{v[0], v[1], v[2]};
        line.b = Point3{v[3], v[4], v[5]};
        return line;
    }
    double v[12];
    for (double& value : v) {
        const char* wrong = take_number(text, pos, value);
        if (wrong == k_beyond_range) {
            return invalid("a sub-file reference holds a number beyond the range of numbers");
        }
        if (*wrong != '\0') {
            return invalid("a sub-file reference needs a colour, twelve numbers and a name");
        }
    }
    skip_space(text, pos);
    std::size_t end = text.size();
    while (end > pos && is_c_space(text[end - 1])) {
        --end;
    }
    if (end == pos) {
        return invalid("a sub-file reference needs a colour, twelve numbers and a name");
    }
    line.kind = LineKind::reference;
    line.name = text.substr(pos, end - pos);
    line.placement.offset = Point3{v[0], v[1], v[2]};
    for (int k = 0; k < 9; ++k) {
        line.placement.m[k / 3][k % 3] = v[3 + k];
    }
    return line;
}

} // namespace spanrel
