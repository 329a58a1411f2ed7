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

} // namespace spanrel
