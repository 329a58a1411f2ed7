// The driver's own console texts: the banner, the usage text, the quit prompt
// and the messages about options and files. The page shows and reads the
// console with these very texts (see web/wasm_main.cpp).
#pragma once

#include <string_view>

namespace spanrel::messages {

inline constexpr std::string_view banner =
    "\nLdraw Spanrel v1.3 - by Ebrin\n-----------------------------\n";
inline constexpr std::string_view usage =
    "Usage: spanrel [-r] [-s] [-b <bias>] [-l <length>] LdrawLine1 LdrawLine2 LdrawSurfaceOut\n"
    "Options\n"
    "  -s: Use sequential sweep (old method)\n"
    "  -r: Reverse order of second file\n"
    "  -l: Split segment lines longer than <length>\n"
    "  -b: Bias triangle spreading towards one end\n"
    "      or the other according to <bias [-100..100]>\n";
inline constexpr std::string_view quit_prompt = "Press <Enter> to quit";

// An accepted option value is echoed after the first text; a refused one is
// shown between the two texts of its message.
inline constexpr std::string_view length_echo = "l = ";
inline constexpr std::string_view length_refused_before = "Length (-l ";
inline constexpr std::string_view length_refused_after = ") must be > 0\n";
inline constexpr std::string_view bias_echo = "Bias = ";
inline constexpr std::string_view bias_refused_before = "Bias (-b ";
inline constexpr std::string_view bias_refused_after = ") must be in [-100..100] range\n";

// A file message is followed by the file's name as given, on its own line.
inline constexpr std::string_view cant_open_file = "Can't open file\n";
inline constexpr std::string_view cant_create_file = "Can't create file\n";
inline constexpr std::string_view cant_read_file = "Can't read file\n";
inline constexpr std::string_view cant_write_file = "Can't write file\n";
inline constexpr std::string_view surface_is_line_file =
    "Surface file is the same as a line file\n";
inline constexpr std::string_view surface_is_console =
    "Surface file is the same as the console output\n";

/// An allocation failed in a phase.
inline constexpr std::string_view not_enough_memory = "Not enough memory\n";

} // namespace spanrel::messages
