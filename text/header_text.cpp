/*
 * Checks or cleans text byte by byte; each replacement is one byte for one in a copy, so the
 * length never changes.
 */
#include "text/header_text.h"

#include <algorithm>

namespace spanrel {

bool has_control_character(std::string_view text) {
    return std::any_of(text.begin(), text.end(), is_control_character);
}

std::string header_name(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        if (is_control_character(c)) {
            c = '?';
        }
    }
    return shown;
}

std::string single_line(std::string_view line) {
    std::string shown(line);
    for (char& c : shown) {
        // Tested first, since is_control_character also matches these three and would turn them
        // into '?'.
        if (c == '\r' || c == '\v' || c == '\f') {
            c = ' ';
        } else if (c != '\t' && is_control_character(c)) {
            c = '?';
        }
    }
    return shown;
}

} // namespace spanrel
