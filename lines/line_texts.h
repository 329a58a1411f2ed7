// The console texts of line input (lines/line_reader.cpp and
// lines/line_input.cpp), as formats: %d a count, a line's number or the line
// file's number (1 or 2). Written here once; the page and the fuzz targets
// read the console with these very texts.
#pragma once

#include <array>
#include <string_view>

namespace spanrel::line_texts {

// A run that goes to plan.
inline constexpr std::string_view reading = "\nRead Line File %d...\n";
inline constexpr std::string_view lines_read = "%d Lines in Line file %d\n";

// Warnings: the run goes on.
inline constexpr std::string_view incomplete_line =
    "Line %d of Line file %d is incomplete; missing coordinates set to 0\n";
inline constexpr std::string_view several_paths =
    "%d distinct paths found in Line file %d. Unexpected results may happen!\n";
inline constexpr std::string_view loops_left_out =
    "%d Line(s) in closed loops of Line file %d left out. Unexpected results may happen!\n";

// Failures: the line file gives no polyline, and the run ends.
inline constexpr std::string_view no_memory = "Not enough memory to read Line file %d\n";
inline constexpr std::string_view too_many_lines = "Too many lines in file %d\n";
inline constexpr std::string_view too_long_to_measure =
    "A segment of Line file %d is too long to measure\n";
inline constexpr std::string_view too_many_segments =
    "Too many segments in Line file %d (more than %d); use a larger -l\n";
inline constexpr std::string_view no_edge_lines = "No edge lines in Line file %d\n";

inline constexpr std::array progress{reading, lines_read};
inline constexpr std::array warnings{incomplete_line, several_paths, loops_left_out};
inline constexpr std::array failures{no_memory, too_many_lines, too_long_to_measure,
                                     too_many_segments, no_edge_lines};

} // namespace spanrel::line_texts
