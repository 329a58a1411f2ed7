// Names as the rest of the tool sees them: UTF-8 text. Windows hands the
// command line and takes file names as UTF-16; these convert both ways.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace spanrel {

/// UTF-8 text of UTF-16 text. A surrogate that is not part of a pair is kept
/// as the three bytes of its own code point, so that every sequence of 16-bit
/// units (every Windows file name) comes back unchanged from
/// utf16_from_utf8.
std::string utf8_from_utf16(std::u16string_view text);

/// UTF-16 text of UTF-8 text, the inverse of utf8_from_utf16. A byte that
/// does not start or continue a well-formed sequence gives U+FFFD.
std::u16string utf16_from_utf8(std::string_view text);

/// The file system path of a file name typed on the command line, held as
/// UTF-8 text (on POSIX systems: as the bytes typed).
std::filesystem::path path_from_name(const std::string& name);

/// The command line as UTF-8 strings, the tool's name first, from the
/// UTF-16 arguments that Windows passes.
std::vector<std::string> arguments_from_utf16(int count, const wchar_t* const* arguments);

} // namespace spanrel
