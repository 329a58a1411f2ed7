#include "lines/line_reader.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string_view>

#include "lines/line_texts.h"
#include "text/console_text.h"
#include "text/decimal_scan.h"

namespace spanrel {

namespace {

constexpr std::string_view k_utf8_bom = "\xEF\xBB\xBF";
constexpr int k_edge_line_type = 2;
constexpr int k_coordinate_count = 6;
/// Bytes of a line held without taking memory: most lines fit.
constexpr std::size_t k_short_line = 4096;

bool is_hex_digit(char c) {
    return is_decimal_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void skip_space(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && is_c_space(text[pos])) {
        ++pos;
    }
}

enum class IntStatus { none, ok, out_of_range };

/// Reads an integer as "%d" does once the white space is skipped: an optional
/// sign, then all the digits that follow. `pos` moves past them unless the
/// text holds no digit there. A value outside the int range is reported as
/// such rather than wrapped, so that no huge number can pass for a 2.
IntStatus scan_int(std::string_view text, std::size_t& pos, int& value) {
    std::size_t at = pos;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || !is_decimal_digit(text[at])) {
        return IntStatus::none;
    }
    // The magnitude saturates just above the int range; the digits are still
    // all taken, as "%d" would take them.
    constexpr long long k_saturated = static_cast<long long>(INT_MAX) + 2;
    long long magnitude = 0;
    while (at < text.size() && is_decimal_digit(text[at])) {
        if (magnitude < k_saturated) {
            magnitude = magnitude * 10 + (text[at] - '0');
        }
        ++at;
    }
    pos = at;
    const long long signed_value = negative ? -magnitude : magnitude;
    if (signed_value < INT_MIN || signed_value > INT_MAX) {
        return IntStatus::out_of_range;
    }
    value = static_cast<int>(signed_value);
    return IntStatus::ok;
}

/// Reads an LDraw direct colour written in hex: "0x2RRGGBB" or "0x3RRGGBB"
/// (x in either case) or "#2RRGGBB", hex digits in either case. The hex
/// digits are taken greedily, so a longer hex number is no colour at all.
bool scan_hex_colour(std::string_view text, std::size_t& pos) {
    std::size_t digits_at = 0;
    if (pos + 1 < text.size() && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        digits_at = pos + 2;
        if (digits_at >= text.size() || (text[digits_at] != '2' && text[digits_at] != '3')) {
            return false;
        }
    } else if (pos < text.size() && text[pos] == '#') {
        digits_at = pos + 1;
        if (digits_at >= text.size() || text[digits_at] != '2') {
            return false;
        }
    } else {
        return false;
    }
    std::size_t end = digits_at;
    while (end < text.size() && is_hex_digit(text[end])) {
        ++end;
    }
    // The kind digit and six digits of red, green and blue.
    if (end - digits_at != 7) {
        return false;
    }
    pos = end;
    return true;
}

/// Reads the colour field: a hex direct colour, or a decimal integer in the
/// int range.
bool scan_colour(std::string_view text, std::size_t& pos) {
    skip_space(text, pos);
    if (scan_hex_colour(text, pos)) {
        return true;
    }
    int colour = 0;
    return scan_int(text, pos, colour) == IntStatus::ok;
}

/// Reads colour and coordinates of an edge line, `pos` standing just after
/// its line type, the way "%d %lf %lf %lf %lf %lf %lf" would: each field after
/// white space, stopping at the first field that does not match. Coordinates
/// are decimal numbers, rounded to the nearest double; a number beyond the
/// double range matches no field. Returns how many coordinates were read;
/// the others stay 0 in `coords`.
int scan_edge_fields(std::string_view text, std::size_t pos, double (&coords)[k_coordinate_count]) {
    if (!scan_colour(text, pos)) {
        return 0;
    }
    int read = 0;
    while (read < k_coordinate_count) {
        skip_space(text, pos);
        const DecimalScan scan = scan_decimal(text.substr(pos));
        // A number too small for a double reads as zero with its sign, the
        // nearest double; only one beyond the double range stops the parse.
        if (scan.status != DecimalStatus::ok && scan.status != DecimalStatus::underflow) {
            break;
        }
        coords[read] = scan.value;
        pos += scan.length;
        ++read;
    }
    return read;
}

/// Where the line being parsed is held: a short line in `short_text`, a
/// longer one in `long_text`, taken the first time a line outgrows the
/// short buffer and kept for the rest of the file.
struct LineBuffer {
    char short_text[k_short_line + 1];
    std::unique_ptr<char[]> long_text;
};

enum class LineRead {
    line,      ///< a line is in the buffer
    no_more,   ///< the end of the file, or a read error (the stream is bad)
    no_memory, ///< a long line met and no room to hold its prefix
};

/// Reads up to `room` bytes of the current line into `text`, continuing the
/// line where an earlier call stopped. Sets `stored` and whether the line
/// goes on beyond them. The stream's own buffer is read in bulk, and nothing
/// after the line feed is taken. Returns false when nothing could be read.
bool read_part(std::istream& file, char* text, std::size_t room, std::size_t& stored,
               bool& goes_on) {
    file.getline(text, static_cast<std::streamsize>(room) + 1);
    const std::size_t taken = static_cast<std::size_t>(file.gcount());
    stored = taken;
    goes_on = false;
    // A read error ends the reading; the caller sees it in the stream's state.
    if (file.bad()) {
        return false;
    }
    if (file.eof()) {
        // The last line, without a line feed.
        return taken > 0;
    }
    if (file.fail()) {
        // Less than the room: the stream had failed before anything was read.
        if (taken < room) {
            return false;
        }
        // The room is full and the line goes on.
        file.clear();
        goes_on = true;
        return true;
    }
    // The line feed was taken but not stored.
    stored = taken - 1;
    return true;
}

/// Reads the first k_line_prefix bytes at most of the next text line of
/// `file`, without its line feed, and passes over the rest of a longer line.
/// `line` then shows them.
LineRead read_line_prefix(std::istream& file, LineBuffer& buffer, std::string_view& line) {
    std::size_t stored = 0;
    bool goes_on = false;
    if (!read_part(file, buffer.short_text, k_short_line, stored, goes_on)) {
        return LineRead::no_more;
    }
    if (!goes_on) {
        line = std::string_view(buffer.short_text, stored);
        return LineRead::line;
    }
    if (!buffer.long_text) {
        buffer.long_text.reset(new (std::nothrow) char[k_line_prefix + 1]);
        if (!buffer.long_text) {
            return LineRead::no_memory;
        }
    }
    char* text = buffer.long_text.get();
    std::copy(buffer.short_text, buffer.short_text + k_short_line, text);
    std::size_t more = 0;
    if (!read_part(file, text + k_short_line, k_line_prefix - k_short_line, more, goes_on) &&
        file.bad()) {
        return LineRead::no_more;
    }
    if (goes_on) {
        // The prefix is full: skip to the line feed.
        file.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    line = std::string_view(text, k_short_line + more);
    return LineRead::line;
}

} // namespace

bool read_line_file(int file_number, std::istream& file, std::vector<Segment>& raw_segments,
                    std::vector<EndLink>& end_links, std::ostream& console) {
    // Shown before the file is read, which may wait on a pipe.
    write_console_text(console, line_texts::reading, {file_number});
    console << std::flush;

    // Room for the whole limit at once, so that no record moves while reading.
    raw_segments.clear();
    raw_segments.reserve(k_max_edge_lines);
    end_links.clear();
    end_links.reserve(2 * static_cast<std::size_t>(k_max_edge_lines));

    // Every line is parsed from its first k_line_prefix bytes at most, and
    // the rest of a longer line is skipped unread, so memory stays bounded
    // whatever the file holds: a long comment still never spills into a
    // second line that could look like an edge line. Memory that cannot be
    // had ends the run; it never reads as the end of the file.
    LineBuffer buffer;
    long long line_number = 0;
    for (;;) {
        std::string_view line;
        const LineRead next = read_line_prefix(file, buffer, line);
        if (next == LineRead::no_more) {
            break;
        }
        if (next == LineRead::no_memory) {
            write_console_text(console, line_texts::no_memory, {file_number});
            return false;
        }
        ++line_number;
        if (line_number == 1 && line.starts_with(k_utf8_bom)) {
            line.remove_prefix(k_utf8_bom.size());
        }
        // The file is read as bytes: a CR LF line end leaves its CR here, and
        // so does a last line that ends with a lone CR.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }

        std::size_t pos = 0;
        skip_space(line, pos);
        int line_type = -1;
        if (scan_int(line, pos, line_type) != IntStatus::ok || line_type != k_edge_line_type) {
            continue;
        }
        if (raw_segments.size() == static_cast<std::size_t>(k_max_edge_lines)) {
            write_console_text(console, line_texts::too_many_lines, {file_number});
            return false;
        }

        // Every edge line counts, however little of it could be read; what
        // it did not give reads as 0 so that linking and walking see defined points.
        double coords[k_coordinate_count] = {};
        const int read = scan_edge_fields(line, pos, coords);
        if (read < k_coordinate_count) {
            write_console_text(console, line_texts::incomplete_line, {line_number, file_number});
        }
        raw_segments.push_back(
            {{coords[0], coords[1], coords[2]}, {coords[3], coords[4], coords[5]}});
        end_links.push_back({k_end_free, 0});
        end_links.push_back({k_end_free, 0});
    }
    // A file that could not be read to its end is no shorter file: the
    // caller tells the failure.
    return !file.bad();
}

} // namespace spanrel
