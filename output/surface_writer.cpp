#include "output/surface_writer.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/parallel.h"
#include "text/console_text.h"
#include "text/general_notation.h"
#include "text/header_text.h"

namespace spanrel {

namespace {

/// Type, colour and twelve coordinates, each with its separator, and CR LF:
/// the longest line the writer makes.
constexpr std::size_t k_line_max = std::size_t{2} * 8 + 12 * (k_general_text_max + 1) + 2;

/// Facet slots formatted as one piece of text: large enough that handing a
/// chunk from a worker to the writer costs little beside formatting it. The
/// file is the chunks' text in order, so the chunking never shows in it.
constexpr std::size_t k_chunk_slots = 4096;

/// Appends one LDraw line at `out`: the type and colour, then the points.
class LineText {
public:
    LineText(char* out, int line_type, int colour) : end_(out) {
        append_int(line_type);
        *end_++ = ' ';
        append_int(colour);
    }

    void add(const Point3& p) {
        add(p.x);
        add(p.y);
        add(p.z);
    }

    /// Ends the line in CR LF; returns the end of the text.
    char* finish() {
        *end_++ = '\r';
        *end_++ = '\n';
        return end_;
    }

private:
    void add(double value) {
        *end_++ = ' ';
        end_ = append_general(end_, value, k_file_digits);
    }

    void append_int(int value) {
        end_ = std::to_chars(end_, end_ + 8, value).ptr;
    }

    char* end_;
};

/// The text of one chunk and the lines it counts.
struct ChunkText {
    std::unique_ptr<char[]> text; ///< k_chunk_slots * k_line_max bytes, touched as written
    std::size_t size = 0;
    int triangles = 0;
    int quads = 0;
    int cond_lines = 0;
};

ChunkText make_chunk_buffer() {
    ChunkText chunk;
    // Left uninitialised: only the bytes written are ever touched.
    chunk.text.reset(new char[k_chunk_slots * k_line_max]);
    return chunk;
}

/// Which chunks a run has: facet chunks over slot ranges of k_chunk_slots,
/// then conditional-line chunks of up to k_chunk_slots recorded lines each,
/// so that a surface with few folds has few of them.
struct ChunkPlan {
    std::size_t slots = 0;
    std::size_t facet_chunks = 0;
    std::size_t cond_first = 0; ///< the first recorded line on a slot of the surface
    std::size_t cond_last = 0;  ///< one past the last recorded line on a slot of the surface
    std::size_t cond_chunks = 0;

    std::size_t total() const {
        return facet_chunks + cond_chunks;
    }
};

ChunkPlan plan_chunks(const WorkingSet& work) {
    ChunkPlan plan;
    plan.slots = static_cast<std::size_t>(std::max(work.facet_count, 0));
    plan.facet_chunks = (plan.slots + k_chunk_slots - 1) / k_chunk_slots;
    // Lines recorded on slots from facet_count on (the closing copy's) are
    // not part of the surface.
    plan.cond_first = work.cond_lines.first_recorded_from(0);
    plan.cond_last = work.cond_lines.first_recorded_from(plan.slots);
    plan.cond_chunks = (plan.cond_last - plan.cond_first + k_chunk_slots - 1) / k_chunk_slots;
    return plan;
}

void format_facets(const WorkingSet& work, std::size_t first, std::size_t last, ChunkText& out) {
    char* end = out.text.get();
    int triangles = 0;
    int quads = 0;
    for (std::size_t i = first; i < last; ++i) {
        const FacetKind kind = work.kinds[i];
        if (kind != FacetKind::triangle && kind != FacetKind::quad) {
            continue; // absorbed into a quad, or suppressed
        }
        const Facet& facet = work.facets[i];
        LineText line(end, static_cast<int>(kind), k_facet_colour);
        line.add(facet.a);
        line.add(facet.b);
        line.add(facet.c);
        if (kind == FacetKind::quad) {
            line.add(facet.d);
            ++quads;
        } else {
            ++triangles;
        }
        end = line.finish();
    }
    out.size = static_cast<std::size_t>(end - out.text.get());
    out.triangles = triangles;
    out.quads = quads;
}

/// Formats recorded lines first .. last-1, in recording order, which is
/// slot order.
void format_cond_lines(const WorkingSet& work, std::size_t first, std::size_t last,
                       ChunkText& out) {
    const CondLineStore& store = work.cond_lines;
    char* end = out.text.get();
    for (std::size_t k = first; k < last; ++k) {
        const CondLine& cond = store.recorded_line(k);
        LineText line(end, 5, k_edge_colour);
        line.add(cond.p1);
        line.add(cond.p2);
        line.add(cond.c1);
        line.add(cond.c2);
        end = line.finish();
    }
    out.size = static_cast<std::size_t>(end - out.text.get());
    out.cond_lines = static_cast<int>(last - first);
}

/// Formats chunk `chunk` of `plan` into `out`, replacing what it held.
void format_chunk(const WorkingSet& work, const ChunkPlan& plan, std::size_t chunk,
                  ChunkText& out) {
    out.size = 0;
    out.triangles = 0;
    out.quads = 0;
    out.cond_lines = 0;
    if (chunk < plan.facet_chunks) {
        const std::size_t first = chunk * k_chunk_slots;
        format_facets(work, first, std::min(first + k_chunk_slots, plan.slots), out);
    } else {
        const std::size_t first = plan.cond_first + (chunk - plan.facet_chunks) * k_chunk_slots;
        format_cond_lines(work, first, std::min(first + k_chunk_slots, plan.cond_last), out);
    }
}

/// Line counts of the whole file.
struct Counts {
    int triangles = 0;
    int quads = 0;
    int cond_lines = 0;

    void add(const ChunkText& chunk) {
        triangles += chunk.triangles;
        quads += chunk.quads;
        cond_lines += chunk.cond_lines;
    }
};

void write_chunk(const ChunkText& chunk, std::ostream& file, Counts& counts) {
    file.write(chunk.text.get(), static_cast<std::streamsize>(chunk.size));
    counts.add(chunk);
}

/// Below this many facet slots one thread writes everything: starting
/// threads would cost more than they save.
constexpr std::size_t k_parallel_min_slots = 4 * k_chunk_slots;

/// Chunks a round holds at least when it is formatted on several threads:
/// with few threads, each takes a few chunks a round, so that the rounds
/// and the thread starts stay few.
constexpr std::size_t k_round_min_chunks = 8;

/// Formats and writes every chunk of `plan` in order, formatting on up to
/// `thread_count` threads. The chunks go in rounds of one chunk a thread, or
/// k_round_min_chunks: while those threads format round r into one set of
/// texts, the calling thread writes round r - 1 from the other set, so that
/// the writing overlaps the formatting, and the text held is two rounds
/// whatever the size of the surface.
Counts write_chunks(const WorkingSet& work, const ChunkPlan& plan, int thread_count,
                    std::ostream& file) {
    const int threads = thread_count > 1 && plan.slots >= k_parallel_min_slots ? thread_count : 1;
    const std::size_t total = plan.total();
    const std::size_t round = std::min(
        total, threads > 1 ? std::max(static_cast<std::size_t>(threads), k_round_min_chunks)
                           : std::size_t{1});
    std::vector<ChunkText> texts[2];
    for (std::vector<ChunkText>& set : texts) {
        set.resize(round);
        for (ChunkText& text : set) {
            text = make_chunk_buffer();
        }
    }
    Counts counts;
    std::size_t formatted = 0; // chunks of the round before, waiting to be written
    for (std::size_t first = 0; first < total || formatted > 0; first += round) {
        const std::size_t size = first < total ? std::min(round, total - first) : 0;
        std::vector<ChunkText>& formatting = texts[(first / round) % 2];
        const std::vector<ChunkText>& writing = texts[(first / round + 1) % 2];
        // Index 0 writes the round before, index k > 0 formats chunk
        // first + k - 1: a range for each formatting thread and one more.
        // The helper runs the first range, which starts at index 0, on the
        // calling thread, the only one that writes. With one thread the
        // calling thread does it all, in that order.
        const std::size_t ranges =
            threads > 1 ? std::min(size, static_cast<std::size_t>(threads)) + 1 : 1;
        run_parallel(size + 1, static_cast<int>(ranges), [&](std::size_t from, std::size_t to) {
            for (std::size_t k = from; k < to; ++k) {
                if (k == 0) {
                    for (std::size_t c = 0; c < formatted; ++c) {
                        write_chunk(writing[c], file, counts);
                    }
                } else {
                    format_chunk(work, plan, first + k - 1, formatting[k - 1]);
                }
            }
        });
        formatted = size;
    }
    return counts;
}

void write_text_line(std::ostream& file, const std::string& text) {
    file << text << "\r\n";
}

} // namespace

void write_surface_file(const WorkingSet& work, const FileNames& names, std::ostream& file,
                        std::ostream& console) {
    write_surface_file(work, names, file, console, machine_thread_count());
}

void write_surface_file(const WorkingSet& work, const FileNames& names, std::ostream& file,
                        std::ostream& console, int thread_count) {
    write_console_text(console, output_texts::heading);
    console << std::flush;

    const std::string surface_name = header_name(names.surface_file);
    write_text_line(file, "0 Surface " + surface_name + " created upon " +
                              header_name(names.line_file1) + " and " +
                              header_name(names.line_file2));
    write_text_line(file, "0 Name: " + surface_name);
    write_text_line(file, "0 Author: Ebrin's Spanrel");
    write_text_line(file, "0");

    // Facet lines in slot order, then conditional lines in slot order.
    const ChunkPlan plan = plan_chunks(work);
    const Counts counts = write_chunks(work, plan, thread_count, file);

    write_console_text(console, output_texts::triangles, {counts.triangles});
    write_console_text(console, output_texts::quads, {counts.quads});
    write_console_text(console, output_texts::cond_lines, {counts.cond_lines});

    write_text_line(file, "0");
}

} // namespace spanrel
