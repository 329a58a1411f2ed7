#include "curves/ldraw_lines.h"

#include "text/decimal_scan.h"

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

/// The next field as a finite number: "" and its value, or what it is not.
/// The number is scanned where the field starts: the field is one when the
/// number ends where the field does, at white space or the line's end.
const char* take_number(std::string_view text, std::size_t& pos, double& value) {
    skip_space(text, pos);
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
