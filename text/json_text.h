// Text as a JSON string, for the machine-readable outputs (the chain list of
// spanrel-curves, the console texts the page reads).
#pragma once

#include <string>
#include <string_view>

namespace spanrel {

/// `text` as a JSON string: quotes and backslashes escaped, control
/// characters as \u00XX; bytes from 0x80 up (UTF-8) are passed as they are.
std::string json_string(std::string_view text);

} // namespace spanrel
