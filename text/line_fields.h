// The fields of one line of an LDraw file: its words between white space.
#pragma once

#include <string_view>
#include <vector>

namespace spanrel {

/// The white-space separated fields of `line`, in order.
std::vector<std::string_view> line_fields(std::string_view line);

} // namespace spanrel
