/*
 * Fills console formats with counts, or cuts out their fixed text, by searching for the literal
 * marker %d.
 */
#include "text/console_text.h"

#include <ostream>

namespace spanrel {

void write_console_text(std::ostream& console, std::string_view format,
                        std::initializer_list<long long> counts) {
    const long long* count = counts.begin();
    // Ends when markers or counts run out: spare counts are dropped, and a spare %d is printed as
    // it stands.
    for (std::size_t at = format.find("%d"); at != std::string_view::npos && count != counts.end();
         at = format.find("%d")) {
        console << format.substr(0, at) << *count++;
        format.remove_prefix(at + 2);
    }
    console << format;
}

std::string_view console_text_prefix(std::string_view format) {
    return format.substr(0, format.find("%d"));
}

std::string_view console_text_suffix(std::string_view format) {
    const std::size_t at = format.rfind("%d");
    std::string_view suffix = at == std::string_view::npos ? format : format.substr(at + 2);
    // At most one newline goes, so "%d lines\n\n" gives " lines\n".
    if (suffix.ends_with('\n')) {
        suffix.remove_suffix(1);
    }
    return suffix;
}

} // namespace spanrel
