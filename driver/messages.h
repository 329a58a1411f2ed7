// The driver's own console texts: the banner, the quit prompt and the
// messages about files and memory (the usage text and the options' texts come
// from the option table, driver/options.h). The page shows and reads the
// console with these very texts (see web/wasm_main.cpp).
#pragma once

#include <string_view>

#include "driver/version.h"

namespace spanrel::messages {

inline constexpr std::string_view banner = k_banner;
inline constexpr std::string_view quit_prompt = "Press <Enter> to quit";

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
