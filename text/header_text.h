// Text that goes into one line of an LDraw file: a name in a header or
// comment line, and a line copied from another file. No byte of it may end
// the line and start one of its own.
#pragma once

#include <string>
#include <string_view>

namespace spanrel {

/// Whether `byte` is a control character: below 0x20, or 0x7F.
inline bool is_control_character(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x20 || code == 0x7F;
}

/// Whether `text` holds a control character.
bool has_control_character(std::string_view text);

/// A name as a header or comment line gives it: every control character
/// becomes '?', every other byte (UTF-8 included) is kept.
std::string header_name(std::string_view name);

/// A line of an LDraw file, read from another, as it is written again: the
/// white space that some readers take for a line end (a carriage return, a
/// vertical tab, a form feed) becomes a space, which means the same to an
/// LDraw reader, and any other control character but the tab becomes '?'.
std::string single_line(std::string_view line);

} // namespace spanrel
