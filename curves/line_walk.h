// Walking the lines of an LDraw file's text: split at line feeds, a
// carriage return before one dropped, a UTF-8 byte order mark at the start
// dropped, no empty line after a final line end (split_lines' lines).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "curves/ldraw_lines.h"

namespace spanrel {

/// `text` without a UTF-8 byte order mark at its start.
inline std::string_view without_mark(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    return text;
}

/// Calls `visit(line)` for each line of `text` as split_lines splits it,
/// until it returns false.
template <typename Visit> void for_each_line(std::string_view text, Visit&& visit) {
    text = without_mark(text);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!visit(line) || end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

/// Calls `edge(fields, line)` for each line of `text` that
/// read_usual_edge_line reads and `other(line)` for each other line, the
/// lines as split_lines splits them, until a call returns false. The usual
/// edge line is read where it lies, its end found as it is read; only other
/// lines are searched for their end.
template <typename Edge, typename Other>
void for_each_read_line(const std::string& text, Edge&& edge, Other&& other) {
    const std::string_view lines = without_mark(text);
    const char* at = lines.data();
    // The string's NUL follows: read_usual_edge_line may read it.
    const char* const end = lines.data() + lines.size();
    while (at < end) {
        EdgeFields fields;
        const char* next = nullptr;
        bool go_on = false;
        if (const char* const line_end = read_usual_edge_line(at, end, fields)) {
            go_on = edge(fields, std::string_view(at, static_cast<std::size_t>(line_end - at)));
            next = line_end == end ? end : line_end + 1;
            if (*line_end == '\r' && next != end) {
                ++next; // the line feed after it
            }
        } else {
            const void* const feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
            const char* const stop = feed != nullptr ? static_cast<const char*>(feed) : end;
            std::string_view line(at, static_cast<std::size_t>(stop - at));
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            go_on = other(line);
            next = feed != nullptr ? stop + 1 : end;
        }
        if (!go_on) {
            return;
        }
        at = next;
    }
}

/// The number of lines split_lines finds in `text`, counted without
/// keeping them.
inline long long count_lines(std::string_view text) {
    text = without_mark(text);
    if (text.empty()) {
        return 0;
    }
    long long feeds = 0;
    // memchr, rather than a byte at a time: lines are tens of bytes long.
    for (const char* at = text.data();
         const void* found =
             std::memchr(at, '\n', static_cast<std::size_t>(text.data() + text.size() - at));) {
        ++feeds;
        at = static_cast<const char*>(found) + 1;
    }
    return text.back() == '\n' ? feeds : feeds + 1;
}

} // namespace spanrel
