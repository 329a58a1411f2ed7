// The phases' console texts as formats: each phase writes its texts once, in
// its own header, with %d where a count (or a file's number) stands, and
// prints them with write_console_text. The page's reading of the console and
// the fuzz targets take the same formats.
#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string_view>

namespace spanrel {

/// Writes `format` to `console` with each %d replaced by the next of
/// `counts`, in decimal.
void write_console_text(std::ostream& console, std::string_view format,
                        std::initializer_list<long long> counts = {});

/// The text of `format` before its first %d (all of it when it has none).
std::string_view console_text_prefix(std::string_view format);

/// The text of `format` after its last %d, without its line end.
std::string_view console_text_suffix(std::string_view format);

} // namespace spanrel
