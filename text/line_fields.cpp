/*
 * Splits a line in one forward pass; the fields are views into the caller's text, which must
 * outlive them.
 */
#include "text/line_fields.h"

#include <cstddef>

#include "text/decimal_scan.h"

namespace spanrel {

std::vector<std::string_view> line_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && is_c_space(line[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !is_c_space(line[pos])) {
            ++pos;
        }
        // After trailing white space, start is already the line's end and there is no field to
        // add.
        if (pos > start) {
            fields.push_back(line.substr(start, pos - start));
        }
    }
    return fields;
}

} // namespace spanrel
