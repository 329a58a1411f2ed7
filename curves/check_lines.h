// The lines of an LDraw file as the part check reads them: each line's type,
// fields and points, and the findings about the file as text (line ends,
// control characters, line types and field counts).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "driver/working_set.h"
#include "text/line_fields.h"

namespace spanrel {

/// How bad a finding is: an error keeps a file out of the library, a warning
/// is worth a look.
enum class CheckSeverity { error, warning };

/// One finding of the check.
struct CheckFinding {
    int line = 0; ///< from 1
    CheckSeverity severity = CheckSeverity::error;
    std::string text;
};

/// Line type of a line that is not a comment, a reference or a drawing line.
inline constexpr int k_blank_line = -1;
inline constexpr int k_unknown_line = -2;

/// One line of the checked file.
struct CheckedLine {
    int number = 0;          ///< from 1
    int type = k_blank_line; ///< 0 to 5, k_blank_line or k_unknown_line
    std::string_view text;   ///< without its line end
    /// Type 0: the line's fields; the fields of the other types are dropped
    /// once the line is read (see read_checked_lines).
    std::vector<std::string_view> fields;
    std::string_view colour;            ///< types 1 to 5: the colour field
    std::string_view name;              ///< type 1: the file name, to the end of the line
    bool usable = false;                ///< a type 1 to 5 line whose fields all read
    std::array<Point3, 4> points{};     ///< types 2 to 5: the points in line order
    std::array<double, 12> placement{}; ///< type 1: x y z a b c d e f g h i
};

/// A check of one line that needs its fields.
using LineCheck = void (*)(const CheckedLine& line, std::vector<CheckFinding>& findings);

/// The lines of `text` (split at LF, a CR before it taken off), with the
/// findings about line ends, control characters, line types and field counts
/// appended to `findings`. Each line, once read, goes through `check` with
/// its fields, which are then dropped but for type 0 lines: a large file
/// keeps only the numbers it is made of.
std::vector<CheckedLine> read_checked_lines(std::string_view text, LineCheck check,
                                            std::vector<CheckFinding>& findings);

} // namespace spanrel
