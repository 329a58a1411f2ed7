// One line of an LDraw file, taken apart as far as the edge finder needs:
// its line type and, for edge lines and sub-file references, their fields.
#pragma once

#include <string>
#include <string_view>

#include "curves/transform.h"
#include "driver/working_set.h"

namespace spanrel {

/// What one line is.
enum class LineKind {
    blank,     ///< nothing but white space
    comment,   ///< type 0: comments, meta and BFC statements
    reference, ///< type 1
    edge,      ///< type 2
    other,     ///< types 3, 4 and 5: faces and conditional lines
    invalid,   ///< anything else; `problem` says what
};

/// The fields of one line. For a reference, `placement` and `name`; for an
/// edge, `a` and `b`; for both, `colour` (the colour field as written).
struct ParsedLine {
    LineKind kind = LineKind::blank;
    std::string_view colour;
    Placement placement;
    std::string_view name;
    Point3 a{0.0, 0.0, 0.0};
    Point3 b{0.0, 0.0, 0.0};
    const char* problem = ""; ///< for an invalid line: what is wrong, in words
};

/// Takes `text` (one line without its line end) apart. A line whose first
/// field is no line type 0 to 5, a type-2 line without a colour and six
/// finite coordinates (or with more fields), and a type-1 line without a
/// colour, twelve finite numbers and a name are invalid. Types 0, 3, 4 and
/// 5 are not looked into.
ParsedLine parse_ldraw_line(std::string_view text);

/// The fields of an edge line, as read_usual_edge_line reads them.
struct EdgeFields {
    std::string_view colour;
    Point3 a;
    Point3 b;
};

/// Reads the line that starts at `at` of a text that ends at `end`, where
/// one more character may be read (the NUL after a std::string's last
/// character), when it is an edge line written the usual way: "2", a colour
/// of digits and six plain numbers (read_marked_plain_number), one space
/// before each field, and then the line's end: a line feed, a carriage
/// return before a line feed or the text's end, or the text's end. Returns
/// where the line's text ends (its carriage return or line feed, or `end`),
/// with `edge` what parse_ldraw_line reads from that text; nullptr for any
/// other line, which parse_ldraw_line is then to read.
const char* read_usual_edge_line(const char* at, const char* end, EdgeFields& edge);

} // namespace spanrel
