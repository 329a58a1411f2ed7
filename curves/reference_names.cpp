/*
 * Brings sub-file names to one spelling by trimming, lowering the case and unifying the slashes.
 */
#include "curves/reference_names.h"

#include "text/decimal_scan.h"

namespace spanrel {

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Compares against A to Z itself, so the locale has no say and bytes outside ASCII pass
        // unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::string normalise_reference_name(std::string_view name) {
    while (!name.empty() && is_c_space(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && is_c_space(name.back())) {
        name.remove_suffix(1);
    }
    std::string normal = ascii_lower(name);
    for (char& c : normal) {
        if (c == '\\') {
            c = '/';
        }
    }
    return normal;
}

} // namespace spanrel
