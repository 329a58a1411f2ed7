// Feeds arbitrary bytes through every phase of a run and checks what must
// hold whatever the line files contain: the shape of the facet stores, the
// surface text line by line, every written vertex against the input edge
// lines, and the transcript's counts against the lines of the file.
//
// Input: byte 0 picks -r and -s, byte 1 the bias, byte 2 the split length;
// the rest is split at its first NUL byte into line file 1 and line file 2.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "lines/line_input.h"
#include "lines/line_reader.h"
#include "lines/line_texts.h"
#include "output/surface_writer.h"
#include "refine/refine.h"
#include "sweep/sweep.h"
#include "text/decimal_scan.h"
#include "text/general_notation.h"

namespace {

using namespace spanrel;

/// Inputs beyond this are not tried: a few dozen edge lines show every
/// phase, and longer inputs only make each execution slower.
constexpr std::size_t k_max_input = 1024;

/// Runs whose polylines would hold more sub-segments than this together are
/// skipped before the line input: long runs find nothing that short ones do
/// not, and a tiny split length would otherwise make one run write megabytes.
constexpr double k_max_run_sub_segments = 2000.0;

/// The sub-segments the walk would make of `segments` at most, by the walk's
/// own formula trunc(length / L + 1), as a double so that nothing overflows.
/// Segments in closed loops that the walk leaves out are counted too, so the
/// estimate is never below the walk's count. A segment too long to measure
/// counts as one: the walk refuses it before it takes any room.
double estimated_sub_segments(const std::vector<Segment>& segments, double split_length) {
    double total = 0.0;
    for (const Segment& segment : segments) {
        const double pieces = euclidean_distance(segment.start, segment.end) / split_length + 1.0;
        total += std::isfinite(pieces) ? std::trunc(pieces) : 1.0;
    }
    return total;
}

/// The lines of `text` without their line ends, into `lines`. Each line must
/// end in CR LF, and no other CR or LF may stand in the text.
void crlf_lines(std::string_view text, std::vector<std::string_view>& lines) {
    lines.clear();
    SPANREL_FUZZ_CHECK(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
    text.remove_suffix(1); // the last LF; every piece then ends in its CR
    spanrel::fuzz::for_each_piece(text, '\n', [&](std::string_view line) {
        SPANREL_FUZZ_CHECK(line.size() >= 1 && line.back() == '\r');
        line.remove_suffix(1);
        SPANREL_FUZZ_CHECK(line.find('\r') == std::string_view::npos);
        lines.push_back(line);
    });
}

/// The console lines, without their LF.
std::vector<std::string_view> console_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    SPANREL_FUZZ_CHECK(!text.empty() && text.back() == '\n');
    text.remove_suffix(1);
    spanrel::fuzz::for_each_piece(text, '\n',
                                  [&](std::string_view line) { lines.push_back(line); });
    return lines;
}

/// Reads the whole of `text` as a decimal integer.
int whole_int(std::string_view text) {
    SPANREL_FUZZ_CHECK(!text.empty() && text.size() <= 9);
    int value = 0;
    for (const char c : text) {
        SPANREL_FUZZ_CHECK(is_decimal_digit(c));
        value = value * 10 + (c - '0');
    }
    return value;
}

/// The counts a console line shows, read with its format (one line of a
/// phase's texts, %d a count): the line must be the format with a whole
/// number for each %d.
std::vector<int> counts_in(std::string_view line, std::string_view format) {
    std::vector<int> counts;
    for (std::size_t at = format.find("%d"); at != std::string_view::npos; at = format.find("%d")) {
        SPANREL_FUZZ_CHECK(line.starts_with(format.substr(0, at)));
        line.remove_prefix(at);
        format.remove_prefix(at + 2);
        std::size_t digits = 0;
        while (digits < line.size() && is_decimal_digit(line[digits])) {
            ++digits;
        }
        counts.push_back(whole_int(line.substr(0, digits)));
        line.remove_prefix(digits);
    }
    SPANREL_FUZZ_CHECK(line == format);
    return counts;
}

/// The lines of the phases' texts `formats`, without their line ends.
template <typename Formats>
void add_format_lines(const Formats& formats, std::vector<std::string_view>& lines) {
    for (std::string_view format : formats) {
        while (!format.empty()) {
            const std::size_t end = format.find('\n');
            lines.push_back(format.substr(0, end));
            format.remove_prefix(end == std::string_view::npos ? format.size() : end + 1);
        }
    }
}

/// Reads one coordinate of a surface line: a finite number, the whole token.
/// (Its notation digit by digit is the number_text target's concern.)
double coordinate(std::string_view token) {
    char text[k_general_text_max + 1];
    SPANREL_FUZZ_CHECK(!token.empty() && token.size() <= k_general_text_max);
    token.copy(text, token.size());
    text[token.size()] = '\0';
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    SPANREL_FUZZ_CHECK(end == text + token.size() && std::isfinite(value));
    return value;
}

/// Whether the written point `p` stands for a point of the segment from `a`
/// to `b`. A coordinate written with 7 significant digits is within half a
/// unit of its 7th digit of the computed value, which is at most 5e-7 of its
/// magnitude; the box allows twice that around each coordinate, plus 1e-12 of
/// the segment's own coordinates for the last bits that subdivision loses
/// (k * step + a, and start + step past the end). The segment meets the box
/// where the parameter ranges of the three axes overlap within [0, 1].
bool stands_on_segment(const Point3& p, const Point3& a, const Point3& b) {
    const double pc[3] = {p.x, p.y, p.z};
    const double ac[3] = {a.x, a.y, a.z};
    const double bc[3] = {b.x, b.y, b.z};
    double low = 0.0;
    double high = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double slack = 1e-6 * std::fabs(pc[axis]) +
                             1e-12 * (std::fabs(ac[axis]) + std::fabs(bc[axis])) + 1e-300;
        const double box_low = pc[axis] - slack;
        const double box_high = pc[axis] + slack;
        const double d = bc[axis] - ac[axis];
        if (!std::isfinite(d)) {
            return false; // too long to walk: no point of it reaches the surface
        }
        if (d == 0.0) {
            if (ac[axis] < box_low || ac[axis] > box_high) {
                return false;
            }
            continue;
        }
        double t0 = (box_low - ac[axis]) / d;
        double t1 = (box_high - ac[axis]) / d;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        low = std::fmax(low, t0);
        high = std::fmin(high, t1);
        if (low > high) {
            return false;
        }
    }
    return true;
}

/// Checks that every point of `points` lies on one of the input segments.
/// Neighbouring vertices usually come from the same segment, so the last
/// match is tried first.
class VertexCheck {
public:
    VertexCheck(const std::vector<Segment>& segments1, const std::vector<Segment>& segments2) {
        segments_.reserve(segments1.size() + segments2.size());
        segments_.insert(segments_.end(), segments1.begin(), segments1.end());
        segments_.insert(segments_.end(), segments2.begin(), segments2.end());
    }

    void check(const Point3& p) {
        if (last_ < segments_.size() &&
            stands_on_segment(p, segments_[last_].start, segments_[last_].end)) {
            return;
        }
        for (std::size_t k = 0; k < segments_.size(); ++k) {
            if (stands_on_segment(p, segments_[k].start, segments_[k].end)) {
                last_ = k;
                return;
            }
        }
        SPANREL_FUZZ_CHECK(!"a written vertex lies on no input edge line");
    }

private:
    std::vector<Segment> segments_;
    std::size_t last_ = 0;
};

struct WrittenCounts {
    int triangles = 0;
    int quads = 0;
    int cond_lines = 0;
};

/// Checks the surface text line by line and counts its facet and
/// conditional lines: the header, the type-3 and type-4 lines, then the
/// type-5 lines, then the closing line; every vertex on an input segment.
WrittenCounts check_surface_text(std::string_view text, VertexCheck& vertices) {
    // Kept from input to input, so that their room is taken once.
    static std::vector<std::string_view> lines;
    static std::vector<std::string_view> fields;
    crlf_lines(text, lines);
    SPANREL_FUZZ_CHECK(lines.size() >= 5);
    SPANREL_FUZZ_CHECK(lines[0] == "0 Surface s.dat created upon a.dat and b.dat");
    SPANREL_FUZZ_CHECK(lines[1] == "0 Name: s.dat");
    SPANREL_FUZZ_CHECK(lines[2] == "0 Author: Ebrin's Spanrel");
    SPANREL_FUZZ_CHECK(lines[3] == "0");
    SPANREL_FUZZ_CHECK(lines.back() == "0");

    WrittenCounts counts;
    for (std::size_t k = 4; k + 1 < lines.size(); ++k) {
        fields.clear();
        spanrel::fuzz::for_each_piece(lines[k], ' ',
                                      [&](std::string_view field) { fields.push_back(field); });
        SPANREL_FUZZ_CHECK(fields.size() >= 2);
        std::size_t coordinates = 0;
        if (fields[0] == "3" && fields[1] == "16") {
            SPANREL_FUZZ_CHECK(counts.cond_lines == 0); // facets come first
            ++counts.triangles;
            coordinates = 9;
        } else if (fields[0] == "4" && fields[1] == "16") {
            SPANREL_FUZZ_CHECK(counts.cond_lines == 0);
            ++counts.quads;
            coordinates = 12;
        } else {
            SPANREL_FUZZ_CHECK(fields[0] == "5" && fields[1] == "24");
            ++counts.cond_lines;
            coordinates = 12;
        }
        SPANREL_FUZZ_CHECK(fields.size() == 2 + coordinates);
        for (std::size_t at = 2; at < fields.size(); at += 3) {
            vertices.check(
                {coordinate(fields[at]), coordinate(fields[at + 1]), coordinate(fields[at + 2])});
        }
    }
    return counts;
}

/// Checks the whole-line counts of the transcript against the polylines,
/// the facet stores and the lines of the file.
void check_transcript(std::string_view text, int n1, int n2, int facet_count, int quads,
                      const WrittenCounts& written) {
    const std::vector<std::string_view> lines = console_lines(text);
    // The last lines are those of the sweep, the refinement and the writer,
    // as their texts give them, with these counts.
    std::vector<std::string_view> formats;
    add_format_lines(sweep_texts::progress, formats);
    add_format_lines(refine_texts::progress, formats);
    add_format_lines(output_texts::progress, formats);
    const std::vector<std::vector<int>> counts = {{},
                                                  {},
                                                  {facet_count},
                                                  {n1 + n2 - facet_count},
                                                  {},
                                                  {},
                                                  {},
                                                  {written.cond_lines},
                                                  {2 * quads, quads},
                                                  {},
                                                  {},
                                                  {written.triangles},
                                                  {written.quads},
                                                  {written.cond_lines}};
    SPANREL_FUZZ_CHECK(formats.size() == counts.size() && lines.size() > formats.size());
    const std::string_view* tail = lines.data() + lines.size() - formats.size();
    for (std::size_t k = 0; k < formats.size(); ++k) {
        SPANREL_FUZZ_CHECK(counts_in(tail[k], formats[k]) == counts[k]);
    }
    SPANREL_FUZZ_CHECK(written.quads == quads && written.triangles == facet_count - 2 * quads);

    // The line counts of both files, as line input shows them: "%d Lines in
    // Line file %d", the line's text between its two counts.
    const std::string_view lines_read =
        line_texts::lines_read.substr(0, line_texts::lines_read.size() - 1);
    const std::string_view between = lines_read.substr(2, lines_read.size() - 4);
    int line_counts_seen = 0;
    for (const std::string_view line : lines) {
        if (line.find(between) != std::string_view::npos) {
            const std::vector<int> read = counts_in(line, lines_read);
            SPANREL_FUZZ_CHECK(read.size() == 2 && (read[1] == 1 || read[1] == 2));
            SPANREL_FUZZ_CHECK(read[0] == (read[1] == 1 ? n1 : n2));
            ++line_counts_seen;
        }
    }
    SPANREL_FUZZ_CHECK(line_counts_seen == 2);
}

/// The run options of byte 0 (-r, -s), byte 1 (the bias) and byte 2 (the
/// split length) of an input.
RunOptions options_of(const std::uint8_t* data) {
    RunOptions options;
    options.reverse_second = data[0] & 1;
    options.sequential_sweep = (data[0] >> 1) & 1;
    options.bias = (static_cast<double>(data[1]) - 127.5) * (100.0 / 127.5);
    static constexpr double k_lengths[] = {100000.0, 10.0, 1.5, 0.7, 0.25, 1e-3};
    options.split_length = k_lengths[data[2] % std::size(k_lengths)];
    return options;
}

/// The two line files of an input: the bytes after the options, split at the
/// first NUL byte.
struct LineTexts {
    std::string file1;
    std::string file2;
};

LineTexts line_texts_of(const std::uint8_t* data, std::size_t size) {
    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t split = rest.find('\0');
    return {
        std::string(rest.substr(0, split)),
        std::string(split == std::string_view::npos ? std::string_view() : rest.substr(split + 1))};
}

/// The edge lines as the reader gives them: the measure of the run's size,
/// and what every written vertex must lie on. False when a file fails to read.
bool read_segments(const LineTexts& texts, std::vector<Segment>& segments1,
                   std::vector<Segment>& segments2) {
    std::vector<EndLink> links;
    std::ostringstream ignored;
    std::istringstream file1(texts.file1);
    std::istringstream file2(texts.file2);
    return read_line_file(1, file1, segments1, links, ignored) &&
           read_line_file(2, file2, segments2, links, ignored);
}

/// Both line files read into the working set's polylines, as a run reads
/// them; false when either fails.
bool read_polylines(const LineTexts& texts, const RunOptions& options, WorkingSet& work,
                    std::ostream& console) {
    std::istringstream file1(texts.file1);
    std::istringstream file2(texts.file2);
    return read_polyline(1, file1, options, work, work.line1, console) &&
           read_polyline(2, file2, options, work, work.line2, console);
}

/// Checks the sweep's facets: at most one a sub-segment, every one a
/// triangle with no two corners closer than the tolerance.
void check_swept_facets(const WorkingSet& work) {
    SPANREL_FUZZ_CHECK(work.facet_count >= 0 &&
                       work.facet_count <= work.line1.count + work.line2.count);
    for (int i = 0; i < work.facet_count; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        SPANREL_FUZZ_CHECK(work.kinds[slot] == FacetKind::triangle);
        const Facet& facet = work.facets[slot];
        SPANREL_FUZZ_CHECK(!(manhattan_distance(facet.a, facet.b) < k_tolerance) &&
                           !(manhattan_distance(facet.b, facet.c) < k_tolerance) &&
                           !(manhattan_distance(facet.a, facet.c) < k_tolerance));
    }
}

/// Checks the refined kinds (every quad absorbs exactly the next slot, never
/// the closing copy) and returns the number of quads.
int check_refined_kinds(const WorkingSet& work) {
    int quads = 0;
    for (int i = 0; i < work.facet_count; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        const FacetKind kind = work.kinds[slot];
        SPANREL_FUZZ_CHECK(kind == FacetKind::triangle || kind == FacetKind::quad ||
                           kind == FacetKind::absorbed);
        if (kind == FacetKind::quad) {
            SPANREL_FUZZ_CHECK(i + 1 < work.facet_count &&
                               work.kinds[slot + 1] == FacetKind::absorbed);
            ++quads;
        }
        if (kind == FacetKind::absorbed) {
            SPANREL_FUZZ_CHECK(i > 0 && work.kinds[slot - 1] == FacetKind::quad);
        }
    }
    return quads;
}

/// The surface text of the run, formatted into a buffer kept from input to
/// input.
std::string_view surface_text(const WorkingSet& work, std::ostream& console) {
    static spanrel::fuzz::StringSink sink;
    sink.clear();
    std::ostream surface(&sink);
    write_surface_file(work, {"a.dat", "b.dat", "s.dat"}, surface, console);
    SPANREL_FUZZ_CHECK(surface.good());
    return sink.text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > k_max_input) {
        return -1;
    }
    const RunOptions options = options_of(data);
    const LineTexts texts = line_texts_of(data, size);
    std::vector<Segment> segments1;
    std::vector<Segment> segments2;
    if (!read_segments(texts, segments1, segments2) ||
        estimated_sub_segments(segments1, options.split_length) +
                estimated_sub_segments(segments2, options.split_length) >
            k_max_run_sub_segments) {
        return 0;
    }

    WorkingSet work;
    std::ostringstream console;
    if (!read_polylines(texts, options, work, console)) {
        return 0;
    }
    const int n1 = work.line1.count;
    const int n2 = work.line2.count;
    SPANREL_FUZZ_CHECK(n1 >= 1 && n2 >= 1 && n1 + n2 <= k_max_run_sub_segments);

    sweep_triangles(options, work, console);
    check_swept_facets(work);
    refine_surface(work, console);
    const int quads = check_refined_kinds(work);
    const std::string_view surface = surface_text(work, console);

    VertexCheck vertices(segments1, segments2);
    const WrittenCounts written = check_surface_text(surface, vertices);
    check_transcript(console.str(), n1, n2, work.facet_count, quads, written);
    return 0;
}
