#include "curves/ldraw_lines.h"

#include <cstddef>

#include "text/decimal_scan.h"
#include "text/inline_hints.h"
#include "text/plain_number.h"

namespace spanrel {

namespace {

/// A place in one line's text and the line's end.
struct Cursor {
    const char* at;
    const char* end;
};

void skip_space(Cursor& c) {
    while (c.at < c.end && is_c_space(*c.at)) {
        ++c.at;
    }
}

/// The next field: the characters up to the next white space.
std::string_view take_field(Cursor& c) {
    skip_space(c);
    const char* const start = c.at;
    while (c.at < c.end && !is_c_space(*c.at)) {
        ++c.at;
    }
    return {start, static_cast<std::size_t>(c.at - start)};
}

/// Why a field is no number; "" when it is one.
constexpr const char* k_not_a_number = "not a number";
constexpr const char* k_beyond_range = "beyond the range of numbers";

/// The next field as a finite number: "" and its value, or what it is not.
/// A plain number is read quickly; any other is scanned where the field
/// starts, and the field is one when the number ends where the field does,
/// at white space or the line's end.
SPANREL_ALWAYS_INLINE const char* take_number(Cursor& c, double& value) {
    skip_space(c);
    if (read_plain_number(c.at, c.end, value)) {
        return "";
    }
    const DecimalScan scan =
        scan_decimal(std::string_view(c.at, static_cast<std::size_t>(c.end - c.at)));
    c.at += scan.length;
    if (scan.status == DecimalStatus::none || (c.at < c.end && !is_c_space(*c.at))) {
        return k_not_a_number;
    }
    if (scan.status == DecimalStatus::overflow) {
        return k_beyond_range;
    }
    value = scan.value;
    return "";
}

/// Makes `line` an invalid line: `problem` says why.
void set_invalid(ParsedLine& line, const char* problem) {
    line = ParsedLine();
    line.kind = LineKind::invalid;
    line.problem = problem;
}

/// Reads an edge line written the usual way, from `at` past its "2 ": a
/// colour of digits and six plain numbers, one space before each, nothing
/// after the last. Each field is what take_field and take_number read there
/// (one space skipped, then the same plain number), so a line read here is
/// the line the general way reads; true when it is one, false for any
/// other, which the general way then reads.
SPANREL_ALWAYS_INLINE bool read_usual_edge(const char* at, const char* end, ParsedLine& line) {
    const char* const colour = at;
    while (at < end && is_decimal_digit(*at)) {
        ++at;
    }
    if (at == colour || at == end || *at != ' ') {
        return false;
    }
    line.colour = std::string_view(colour, static_cast<std::size_t>(at - colour));
    double v[6];
    for (int k = 0; k < 6; ++k) {
        ++at; // the one space before the number
        if (!read_plain_number(at, end, v[k])) {
            return false;
        }
        if (k < 5 ? at == end || *at != ' ' : at != end) {
            return false;
        }
    }
    line.kind = LineKind::edge;
    line.a = Point3{v[0], v[1], v[2]};
    line.b = Point3{v[3], v[4], v[5]};
    return true;
}

/// The plain number after the one space at `p`, for read_usual_edge_line.
SPANREL_ALWAYS_INLINE bool next_number(const char*& p, double& value) {
    ++p;
    return read_marked_plain_number(p, value);
}

} // namespace

ParsedLine parse_ldraw_line(std::string_view text) {
    Cursor c{text.data(), text.data() + text.size()};
    // One line object returned on every way out, built in the caller's place.
    ParsedLine line;
    if (text.size() > 2 && text[0] == '2' && text[1] == ' ' &&
        read_usual_edge(c.at + 2, c.end, line)) {
        return line;
    }
    const std::string_view type = take_field(c);
    if (type.empty()) {
        return line;
    }
    if (type.size() != 1 || type[0] < '0' || type[0] > '5') {
        set_invalid(line, "not an LDraw line (it must begin with a line type 0 to 5)");
        return line;
    }
    if (type[0] == '0') {
        line.kind = LineKind::comment;
        return line;
    }
    if (type[0] >= '3') {
        line.kind = LineKind::other;
        return line;
    }
    line.colour = take_field(c);
    if (type[0] == '2') {
        double v[6];
        for (double& value : v) {
            const char* wrong = take_number(c, value);
            if (wrong == k_beyond_range) {
                set_invalid(line, "an edge line holds a number beyond the range of numbers");
                return line;
            }
            if (*wrong != '\0') {
                set_invalid(line, "an edge line needs a colour and six numbers");
                return line;
            }
        }
        skip_space(c);
        if (c.at != c.end) {
            set_invalid(line, "an edge line has more than a colour and six numbers");
            return line;
        }
        line.kind = LineKind::edge;
        line.a = Point3{v[0], v[1], v[2]};
        line.b = Point3{v[3], v[4], v[5]};
        return line;
    }
    double v[12];
    for (double& value : v) {
        const char* wrong = take_number(c, value);
        if (wrong == k_beyond_range) {
            set_invalid(line, "a sub-file reference holds a number beyond the range of numbers");
            return line;
        }
        if (*wrong != '\0') {
            set_invalid(line, "a sub-file reference needs a colour, twelve numbers and a name");
            return line;
        }
    }
    skip_space(c);
    const char* end = c.end;
    while (end > c.at && is_c_space(end[-1])) {
        --end;
    }
    if (end == c.at) {
        set_invalid(line, "a sub-file reference needs a colour, twelve numbers and a name");
        return line;
    }
    line.kind = LineKind::reference;
    line.name = std::string_view(c.at, static_cast<std::size_t>(end - c.at));
    line.placement.offset = Point3{v[0], v[1], v[2]};
    for (int k = 0; k < 9; ++k) {
        line.placement.m[k / 3][k % 3] = v[3 + k];
    }
    return line;
}

const char* read_usual_edge_line(const char* at, const char* end, EdgeFields& edge) {
    // Every step stops at the first character it does not take, and the one
    // after the text's end is taken by none: nothing is compared with the
    // end until the line's end is looked for.
    if (at[0] != '2' || at[1] != ' ') {
        return nullptr;
    }
    const char* p = at + 2;
    const char* const colour = p;
    while (is_decimal_digit(*p)) {
        ++p;
    }
    if (p == colour || *p != ' ') {
        return nullptr;
    }
    edge.colour = std::string_view(colour, static_cast<std::size_t>(p - colour));
    double v[6];
    if (!(next_number(p, v[0]) && *p == ' ' && next_number(p, v[1]) && *p == ' ' &&
          next_number(p, v[2]) && *p == ' ' && next_number(p, v[3]) && *p == ' ' &&
          next_number(p, v[4]) && *p == ' ' && next_number(p, v[5]))) {
        return nullptr;
    }
    if (p != end && *p != '\n' && (*p != '\r' || (p + 1 != end && p[1] != '\n'))) {
        return nullptr;
    }
    edge.a = Point3{v[0], v[1], v[2]};
    edge.b = Point3{v[3], v[4], v[5]};
    return p;
}

} // namespace spanrel
