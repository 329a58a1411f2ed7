#include "output/surface_writer.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "text/general_notation.h"

// Without threads the writer formats every chunk itself; nothing below
// refers to a thread then.
#if SPANREL_HAS_THREADS
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#endif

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
/// then conditional-line chunks over slot ranges that each hold up to
/// k_chunk_slots flagged slots, so that a surface with few folds has few of
/// them.
struct ChunkPlan {
    std::size_t slots = 0;
    std::size_t facet_chunks = 0;
    std::vector<std::size_t> cond_starts; ///< first slot of each conditional-line chunk

    std::size_t total() const {
        return facet_chunks + cond_starts.size();
    }
};

ChunkPlan plan_chunks(const WorkingSet& work) {
    ChunkPlan plan;
    plan.slots = static_cast<std::size_t>(std::max(work.facet_count, 0));
    plan.facet_chunks = (plan.slots + k_chunk_slots - 1) / k_chunk_slots;
    std::size_t flagged = 0;
    for (std::size_t i = 0; i < plan.slots; ++i) {
        if (work.cond_flags[i] != 0) {
            if (flagged % k_chunk_slots == 0) {
                plan.cond_starts.push_back(i);
            }
            ++flagged;
        }
    }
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

void format_cond_lines(const WorkingSet& work, std::size_t first, std::size_t last,
                       ChunkText& out) {
    const CondLineStore& store = work.cond_lines;
    const CondLine none{};
    std::size_t k = store.first_recorded_from(first);
    char* end = out.text.get();
    int written = 0;
    // The flag alone decides: a conditional line is written whatever became
    // of its facet slot.
    for (std::size_t i = first; i < last; ++i) {
        if (work.cond_flags[i] == 0) {
            continue;
        }
        while (k < store.recorded_count() && static_cast<std::size_t>(store.recorded_slot(k)) < i) {
            ++k;
        }
        const bool recorded =
            k < store.recorded_count() && static_cast<std::size_t>(store.recorded_slot(k)) == i;
        const CondLine& cond = recorded ? store.recorded_line(k) : none;
        LineText line(end, 5, k_edge_colour);
        line.add(cond.p1);
        line.add(cond.p2);
        line.add(cond.c1);
        line.add(cond.c2);
        end = line.finish();
        ++written;
    }
    out.size = static_cast<std::size_t>(end - out.text.get());
    out.cond_lines = written;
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
        const std::size_t k = chunk - plan.facet_chunks;
        const std::size_t last =
            k + 1 < plan.cond_starts.size() ? plan.cond_starts[k + 1] : plan.slots;
        format_cond_lines(work, plan.cond_starts[k], last, out);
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

Counts write_chunks_alone(const WorkingSet& work, const ChunkPlan& plan, std::ostream& file) {
    Counts counts;
    ChunkText chunk = make_chunk_buffer();
    for (std::size_t c = 0; c < plan.total(); ++c) {
        format_chunk(work, plan, c, chunk);
        write_chunk(chunk, file, counts);
    }
    return counts;
}

#if SPANREL_HAS_THREADS

/// Below this many facet slots one thread writes everything: starting
/// threads would cost more than they save.
constexpr std::size_t k_parallel_min_slots = 4 * k_chunk_slots;

/// Chunks formatted by worker threads into a ring of buffers and written in
/// order by the calling thread. Chunk c goes to ring entry c % ring size, and a
/// worker starts on it only once chunk c - ring size has been written, so at
/// most one ring of text is held at a time. Each entry has its own signals,
/// so a hand-over wakes only the one thread waiting for that entry.
class ChunkRing {
public:
    ChunkRing(const WorkingSet& work, const ChunkPlan& plan, std::size_t entries)
        : work_(work), plan_(plan), size_(entries), ring_(new Entry[entries]) {
        for (std::size_t k = 0; k < size_; ++k) {
            ring_[k].text = make_chunk_buffer();
        }
    }

    /// A worker's loop: claims chunks in order until none is left. What it
    /// throws is kept for the writer, which throws it again; every thread
    /// then stops.
    void format_all() {
        try {
            format_claimed();
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (!failure_) {
                    failure_ = std::current_exception();
                }
            }
            wake_everyone();
        }
    }

    /// The writer's loop: every chunk in order, each as soon as it is ready.
    /// Throws what a worker threw, once the workers have been told to stop.
    Counts write_all(std::ostream& file) {
        try {
            return write_ready(file);
        } catch (...) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                stopped_ = true;
            }
            wake_everyone();
            throw;
        }
    }

private:
    void wake_everyone() {
        for (std::size_t k = 0; k < size_; ++k) {
            ring_[k].ready.notify_all();
            ring_[k].free.notify_all();
        }
    }

    void format_claimed() {
        for (;;) {
            std::size_t chunk;
            Entry* entry;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (next_chunk_ >= plan_.total() || failure_ || stopped_) {
                    return;
                }
                chunk = next_chunk_++;
                entry = &ring_[chunk % size_];
                entry->free.wait(lock,
                                 [&] { return chunk < written_ + size_ || failure_ || stopped_; });
                if (failure_ || stopped_) {
                    return;
                }
            }
            format_chunk(work_, plan_, chunk, entry->text);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                entry->chunk = chunk;
            }
            entry->ready.notify_one();
        }
    }

    Counts write_ready(std::ostream& file) {
        Counts counts;
        for (std::size_t chunk = 0; chunk < plan_.total(); ++chunk) {
            Entry& entry = ring_[chunk % size_];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                entry.ready.wait(lock, [&] { return entry.chunk == chunk || failure_; });
                if (failure_) {
                    std::rethrow_exception(failure_);
                }
            }
            write_chunk(entry.text, file, counts);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                entry.chunk = k_no_chunk;
                ++written_;
            }
            // Only the worker holding chunk + ring size waits for this entry.
            entry.free.notify_one();
        }
        return counts;
    }

    static constexpr std::size_t k_no_chunk = static_cast<std::size_t>(-1);

    // One cache line each at least, so that workers filling neighbouring
    // entries do not share one.
    struct alignas(64) Entry {
        ChunkText text;
        std::size_t chunk = k_no_chunk; ///< the chunk whose text is ready here
        std::condition_variable ready;  ///< chunk was set
        std::condition_variable free;   ///< the chunk held here was written
    };

    const WorkingSet& work_;
    const ChunkPlan& plan_;
    std::size_t size_;
    std::unique_ptr<Entry[]> ring_;
    std::mutex mutex_;
    std::size_t next_chunk_ = 0; ///< the next chunk a worker claims
    std::size_t written_ = 0;    ///< chunks written so far
    std::exception_ptr failure_; ///< what a worker threw
    bool stopped_ = false;       ///< the writer gave up
};

Counts write_chunks_parallel(const WorkingSet& work, const ChunkPlan& plan, int workers,
                             std::ostream& file) {
    // One entry in work per worker and two ready for the writer: enough to
    // keep every worker busy while the text held stays a few chunks.
    ChunkRing ring(work, plan, static_cast<std::size_t>(workers) + 2);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    for (int k = 0; k < workers; ++k) {
        try {
            threads.emplace_back([&ring] { ring.format_all(); });
        } catch (const std::system_error&) {
            break; // the workers already started claim every chunk between them
        } catch (const std::bad_alloc&) {
            break; // no room for a thread's own state: the same
        }
    }
    if (threads.empty()) {
        return write_chunks_alone(work, plan, file);
    }
    // Every worker is joined, also when the writer throws.
    struct Joiner {
        std::vector<std::thread>& threads;
        ~Joiner() {
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    };
    const Joiner joiner{threads};
    return ring.write_all(file);
}

#endif

void write_text_line(std::ostream& file, const std::string& text) {
    file << text << "\r\n";
}

/// A file name as the header gives it: a control character (below 0x20, and
/// 0x7F) becomes '?', so that no name can end a header line and start an
/// LDraw line of its own. Every other byte is kept.
std::string header_name(const std::string& name) {
    std::string shown = name;
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            c = '?';
        }
    }
    return shown;
}

} // namespace

int writer_thread_count() {
    return machine_thread_count();
}

void write_surface_file(const WorkingSet& work, const FileNames& names, std::ostream& file,
                        std::ostream& console) {
    write_surface_file(work, names, file, console, writer_thread_count());
}

void write_surface_file(const WorkingSet& work, const FileNames& names, std::ostream& file,
                        std::ostream& console, int thread_count) {
    console << "\nWriting output file\n" << std::flush;

    const std::string surface_name = header_name(names.surface_file);
    write_text_line(file, "0 Surface " + surface_name + " created upon " +
                              header_name(names.line_file1) + " and " +
                              header_name(names.line_file2));
    write_text_line(file, "0 Name: " + surface_name);
    write_text_line(file, "0 Author: Ebrin's Spanrel");
    write_text_line(file, "0");

    // Facet lines in slot order, then conditional lines in slot order.
    const ChunkPlan plan = plan_chunks(work);
    Counts counts;
#if SPANREL_HAS_THREADS
    if (thread_count > 1 && plan.slots >= k_parallel_min_slots) {
        counts = write_chunks_parallel(work, plan, thread_count, file);
    } else {
        counts = write_chunks_alone(work, plan, file);
    }
#else
    static_cast<void>(thread_count);
    counts = write_chunks_alone(work, plan, file);
#endif

    console << counts.triangles << " Triangle(s) written\n";
    console << counts.quads << " Quad(s) written\n";
    console << counts.cond_lines << " Conditional Line(s) written\n";

    write_text_line(file, "0");
}

} // namespace spanrel
