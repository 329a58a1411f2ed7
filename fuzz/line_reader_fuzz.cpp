// Feeds raw bytes to the line file reader as one line file, once from a
// string stream and once from a stream that hands out one byte per read, and
// checks what must hold of any file: the same segments bit for bit either
// way, finite coordinates, free ends, and messages of the known forms only.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "lines/line_reader.h"
#include "lines/line_texts.h"
#include "text/console_text.h"

namespace {

using namespace spanrel;

/// An input stream buffer over bytes in memory that gives one byte per
/// underflow, so that every read of the reader crosses a buffer end.
class TrickleSource : public std::streambuf {
public:
    explicit TrickleSource(std::string_view bytes) : bytes_(bytes) {}

protected:
    int_type underflow() override {
        if (gptr() != nullptr && gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        if (next_ >= bytes_.size()) {
            return traits_type::eof();
        }
        current_ = bytes_[next_++];
        setg(&current_, &current_, &current_ + 1);
        return traits_type::to_int_type(current_);
    }

private:
    std::string_view bytes_;
    std::size_t next_ = 0;
    char current_ = 0;
};

bool same_bits(const Segment& a, const Segment& b) {
    return std::memcmp(&a, &b, sizeof(Segment)) == 0;
}

bool all_finite(const Segment& s) {
    return std::isfinite(s.start.x) && std::isfinite(s.start.y) && std::isfinite(s.start.z) &&
           std::isfinite(s.end.x) && std::isfinite(s.end.y) && std::isfinite(s.end.z);
}

/// A text of line input for line file 1: `format` with its %d as 1.
std::string texts_of_file_1(std::string_view format) {
    std::ostringstream text;
    write_console_text(text, format, {1});
    return text.str();
}

/// Checks the transcript of one read: the heading, then only messages about
/// incomplete lines, in rising line order, and the limit message last when
/// the read failed.
void check_messages(std::string_view text, bool read_whole) {
    const std::string heading = texts_of_file_1(line_texts::reading);
    SPANREL_FUZZ_CHECK(text.starts_with(heading));
    text.remove_prefix(heading.size());
    if (!read_whole) {
        const std::string limit = texts_of_file_1(line_texts::too_many_lines);
        SPANREL_FUZZ_CHECK(text.ends_with(limit));
        text.remove_suffix(limit.size());
    }
    // "Line %d of Line file %d is incomplete...": the text around the line's
    // number, for file 1.
    const std::string_view incomplete = line_texts::incomplete_line;
    const std::string_view k_prefix = console_text_prefix(incomplete);
    const std::string suffix_text = texts_of_file_1(
        incomplete.substr(k_prefix.size() + 2, incomplete.size() - k_prefix.size() - 3));
    const std::string_view k_suffix = suffix_text;
    long long previous = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        SPANREL_FUZZ_CHECK(end != std::string_view::npos);
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        SPANREL_FUZZ_CHECK(line.starts_with(k_prefix) && line.ends_with(k_suffix) &&
                           line.size() > k_prefix.size() + k_suffix.size());
        const std::string_view number =
            line.substr(k_prefix.size(), line.size() - k_prefix.size() - k_suffix.size());
        long long value = 0;
        for (const char c : number) {
            SPANREL_FUZZ_CHECK(c >= '0' && c <= '9' && value < 1000000000000LL);
            value = value * 10 + (c - '0');
        }
        SPANREL_FUZZ_CHECK(value > previous);
        previous = value;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    std::vector<Segment> segments;
    std::vector<EndLink> links;
    std::ostringstream console;
    std::istringstream file{std::string(bytes)};
    const bool read_whole = read_line_file(1, file, segments, links, console);

    SPANREL_FUZZ_CHECK(segments.size() <= static_cast<std::size_t>(k_max_edge_lines));
    SPANREL_FUZZ_CHECK(read_whole || segments.size() == static_cast<std::size_t>(k_max_edge_lines));
    SPANREL_FUZZ_CHECK(links.size() == 2 * segments.size());
    for (const EndLink& link : links) {
        SPANREL_FUZZ_CHECK(link.partner_segment == k_end_free);
    }
    for (const Segment& segment : segments) {
        SPANREL_FUZZ_CHECK(all_finite(segment));
    }
    const std::string transcript = console.str();
    check_messages(transcript, read_whole);

    // The same bytes a byte at a time give the same segments and messages.
    TrickleSource trickle(bytes);
    std::istream trickled(&trickle);
    std::vector<Segment> segments_again;
    std::vector<EndLink> links_again;
    std::ostringstream console_again;
    SPANREL_FUZZ_CHECK(read_line_file(1, trickled, segments_again, links_again, console_again) ==
                       read_whole);
    SPANREL_FUZZ_CHECK(segments_again.size() == segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
        SPANREL_FUZZ_CHECK(same_bits(segments[k], segments_again[k]));
    }
    SPANREL_FUZZ_CHECK(console_again.str() == transcript);
    return 0;
}
