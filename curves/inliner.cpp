#include "curves/inliner.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <utility>

#include "curves/edge_primitives.h"
#include "curves/ldraw_lines.h"
#include "curves/line_walk.h"
#include "curves/reference_names.h"
#include "curves/transform.h"
#include "platform/failure_cause.h"

namespace spanrel {

namespace {

bool is_finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

constexpr int k_inherited = -1;  ///< colour 16: the colour of the reference
constexpr int k_unresolved = -2; ///< a reference whose file is not looked up yet

/// An edge line of a sub-file, as parsed once.
struct FileEdge {
    Point3 a;
    Point3 b;
    int colour; ///< index into the file's colours, or k_inherited
    int line;
};

/// A type-1 line of a sub-file, as parsed once.
struct FileReference {
    Placement placement;
    std::string_view name;
    int colour; ///< index into the file's colours, or k_inherited
    int line;
    int target = k_unresolved; ///< the file it names, once looked up
};

/// A line of a sub-file that only a sink takes: a comment, a facet or a
/// conditional line, before item `before` of the file's order.
struct FileExtra {
    std::string_view text;
    LineKind kind;
    std::size_t before;
};

/// One file met while inlining, read once however often it is referenced
/// and, for a sub-file, parsed once however often it is placed.
struct FileEntry {
    std::string path;
    std::string shown;
    bool in_library = false; ///< its names are looked up in the library alone
    std::string text;
    long long line_count = 0;
    bool parsed = false;
    std::vector<FileEdge> edges;
    std::vector<FileReference> references;
    std::vector<int> order;                ///< edge k as k, reference k as -1 - k, in file order
    std::vector<FileExtra> extras;         ///< the lines for a sink, when there is one
    std::vector<std::string_view> colours; ///< the colours written on its lines
    std::vector<int> colour_index;         ///< their indices into the result's, -1 before use
    int stop_line = 0;                     ///< a line that ends every inlining of the file
    std::string stop_problem;              ///< what is wrong on that line
};

/// One reference being inlined: the file it is in and its line there.
struct OpenReference {
    int file;
    int line;
};

class Inliner {
public:
    Inliner(PartFiles& files, const InlineLimits& limits, InlinedEdges& result,
            InlinedLineSink* sink)
        : files_(files), limits_(limits), result_(result), sink_(sink) {}

    void run(std::string text, const std::string& shown, const std::string& path,
             const std::string& key) {
        result_.bytes_read = text.size();
        const int top = add_file(path, shown, false, key, std::string());
        const long long line_count = count_lines(text);
        if (line_count > limits_.max_lines) {
            fail(top, static_cast<int>(limits_.max_lines + 1), too_many_lines());
            return;
        }
        lines_read_ = line_count;
        result_.lines.hold(std::move(text), static_cast<std::size_t>(line_count));
        // Room for an edge a line of the top file, without copies as it fills.
        result_.edges.reserve(std::min(static_cast<std::size_t>(line_count), limits_.max_edges));
        inline_top(top, result_.lines.text());
    }

private:
    int add_file(const std::string& path, const std::string& shown, bool in_library,
                 const std::string& key, std::string text) {
        FileEntry entry;
        entry.path = path;
        entry.shown = shown;
        entry.in_library = in_library;
        entry.text = std::move(text);
        entries_.push_back(std::move(entry));
        const int index = static_cast<int>(entries_.size()) - 1;
        by_key_.emplace(key, index);
        return index;
    }

    FileEntry& entry(int file) {
        return entries_[static_cast<std::size_t>(file)];
    }

    int colour_index(std::string_view colour) {
        // Lines in a row mostly share their colour, a few characters long:
        // compared here a character at a time.
        if (last_colour_ >= 0) {
            const std::string& last = result_.colours[static_cast<std::size_t>(last_colour_)];
            bool same = last.size() == colour.size();
            for (std::size_t k = 0; same && k < colour.size(); ++k) {
                same = last[k] == colour[k];
            }
            if (same) {
                return last_colour_;
            }
        }
        return other_colour_index(colour);
    }

    /// colour_index for a colour other than the last one's.
    int other_colour_index(std::string_view colour) {
        std::string name(colour);
        const auto known = colour_by_name_.find(name);
        if (known != colour_by_name_.end()) {
            last_colour_ = known->second;
            return last_colour_;
        }
        last_colour_ = static_cast<int>(result_.colours.size());
        colour_by_name_.emplace(name, last_colour_);
        result_.colours.push_back(std::move(name));
        return last_colour_;
    }

    std::string too_many_lines() const {
        return "more than " + std::to_string(limits_.max_lines) +
               " lines to read with every sub-file inlined";
    }

    /// Ends the inlining with `what` about line `line` of file `file`,
    /// followed by the references that led there.
    void fail(int file, int line, const std::string& what) {
        if (!result_.ok) {
            return;
        }
        result_.ok = false;
        std::string message = entry(file).shown + " line " + std::to_string(line) + ": " + what;
        for (std::size_t k = open_.size(); k-- > 0;) {
            if (open_[k].file == file && open_[k].line == line) {
                continue;
            }
            message += "\n  referenced from " + entry(open_[k].file).shown + " line " +
                       std::to_string(open_[k].line);
        }
        result_.message = message;
    }

    /// The file a reference on line `line` of `file` names, read if new;
    /// -1 after a failure.
    int find_file(int file, int line, std::string_view written_name) {
        const std::string name = normalise_reference_name(written_name);
        // A name means the same file wherever the library's files refer to
        // it, and from one other file the same file each time: looked up once.
        const std::string asked =
            (entry(file).in_library ? std::string("library") : std::to_string(file)) + '\n' + name;
        const auto answered = found_.find(asked);
        if (answered != found_.end()) {
            return answered->second;
        }
        const int found = look_up(file, line, name, written_name);
        if (found >= 0) {
            found_.emplace(asked, found);
        }
        return found;
    }

    int look_up(int file, int line, const std::string& name, std::string_view written_name) {
        std::string path;
        bool in_library = false;
        std::vector<std::string> tried;
        const FileEntry& from = entry(file);
        if (files_.locate(from.path, from.in_library, name, path, in_library, tried)) {
            return read_sub_file(file, line, path, in_library);
        }
        const std::string builtin_key = "built-in:" + name;
        const auto known = by_key_.find(builtin_key);
        if (known != by_key_.end()) {
            return known->second;
        }
        std::string text;
        if (builtin_edge_primitive(name, text)) {
            return add_file("", name + " (built in)", true, builtin_key, std::move(text));
        }
        result_.file_missing = true;
        std::string what = "cannot find sub-file " + std::string(written_name) + "; looked in:";
        for (const std::string& folder : tried) {
            what += "\n  " + folder;
        }
        what += "\n  the built-in edge primitives";
        fail(file, line, what);
        return -1;
    }

    int read_sub_file(int file, int line, const std::string& path, bool in_library) {
        const std::size_t left = limits_.max_total_bytes - result_.bytes_read;
        const std::size_t allowed = std::min(left, limits_.max_file_bytes);
        std::string text;
        std::string key;
        int cause = 0;
        int known_file = -1;
        const KnownFile known = [this, &known_file](const std::string& identity) {
            const auto at = by_key_.find(identity);
            known_file = at == by_key_.end() ? -1 : at->second;
            return known_file >= 0;
        };
        switch (files_.read(path, allowed, known, text, key, cause)) {
        case ReadResult::known:
            return known_file;
        case ReadResult::too_large:
            // Over the cap of one file, or only over what the budget leaves.
            fail(file, line,
                 allowed < limits_.max_file_bytes &&
                         files_.read(path, limits_.max_file_bytes, KnownFile(), text, key, cause) !=
                             ReadResult::too_large
                     ? "sub-file " + path + " would bring the files read to more than " +
                           std::to_string(limits_.max_total_bytes) + " bytes"
                     : "sub-file " + path + " is larger than " +
                           std::to_string(limits_.max_file_bytes) + " bytes");
            return -1;
        case ReadResult::failed:
            result_.file_missing = true;
            fail(file, line, "cannot read sub-file " + path + ": " + failure_cause(cause));
            return -1;
        case ReadResult::ok:
            break;
        }
        result_.bytes_read += text.size();
        return add_file(path, path, in_library, key, std::move(text));
    }

    /// Parses the lines of sub-file `file` once: its edge lines and
    /// references, up to the first line that stops it.
    void parse(FileEntry& file) {
        file.parsed = true;
        int line_number = 0;
        std::unordered_map<std::string_view, int> colour_of;
        const auto local_colour = [&file, &colour_of](std::string_view colour) {
            if (colour == "16") {
                return k_inherited;
            }
            const auto [it, added] =
                colour_of.emplace(colour, static_cast<int>(file.colours.size()));
            if (added) {
                file.colours.push_back(colour);
                file.colour_index.push_back(-1);
            }
            return it->second;
        };
        const auto add_edge_line = [&](const Point3& a, const Point3& b, std::string_view colour) {
            if (file.edges.size() >= limits_.max_edges) {
                file.stop_line = line_number;
                file.stop_problem =
                    "more than " + std::to_string(limits_.max_edges) + " edge lines";
                return false;
            }
            file.order.push_back(static_cast<int>(file.edges.size()));
            file.edges.push_back(FileEdge{a, b, local_colour(colour), line_number});
            return true;
        };
        for_each_read_line(
            file.text,
            [&](const EdgeFields& edge, std::string_view) {
                ++line_number;
                return add_edge_line(edge.a, edge.b, edge.colour);
            },
            [&](std::string_view text) {
                ++line_number;
                const ParsedLine parsed = parse_ldraw_line(text);
                if (parsed.kind == LineKind::invalid) {
                    file.stop_line = line_number;
                    file.stop_problem = parsed.problem;
                    return false;
                }
                if (parsed.kind == LineKind::edge) {
                    return add_edge_line(parsed.a, parsed.b, parsed.colour);
                }
                if (parsed.kind == LineKind::reference) {
                    file.order.push_back(-1 - static_cast<int>(file.references.size()));
                    file.references.push_back(FileReference{
                        parsed.placement, parsed.name, local_colour(parsed.colour), line_number});
                } else if (sink_ != nullptr && parsed.kind != LineKind::blank) {
                    file.extras.push_back(FileExtra{text, parsed.kind, file.order.size()});
                }
                return true;
            });
    }

    /// The result's colour index of colour `local` of `file`; `colour` for
    /// colour 16.
    int result_colour(FileEntry& file, int local, int colour) {
        if (local == k_inherited) {
            return colour;
        }
        int& index = file.colour_index[static_cast<std::size_t>(local)];
        if (index < 0) {
            index = colour_index(file.colours[static_cast<std::size_t>(local)]);
        }
        return index;
    }

    /// The top file, inlined as it is parsed: it is read once.
    void inline_top(int top, const std::string& text) {
        int line_number = 0;
        const int colour16 = colour_index("16");
        const Placement identity{};
        const auto keep = [&](std::string_view line) {
            ++line_number;
            result_.lines.add(static_cast<std::size_t>(line.data() - text.data()), line.size());
        };
        // The identity placement, applied to finite coordinates, adds zeros
        // to each: the coordinate plus 0, bit for bit.
        const auto placed = [](const Point3& p) { return Point3{p.x + 0.0, p.y + 0.0, p.z + 0.0}; };
        for_each_read_line(
            text,
            [&](const EdgeFields& edge, std::string_view line) {
                keep(line);
                if (sink_ != nullptr) {
                    sink_->line(LineKind::edge, line, identity, line_number);
                }
                // Plain numbers are finite.
                add_finite_edge(top, line_number, placed(edge.a), placed(edge.b),
                                edge.colour == "16" ? colour16 : colour_index(edge.colour),
                                line_number);
                return result_.ok;
            },
            [&](std::string_view line) {
                keep(line);
                inline_top_line(top, line_number, line, colour16);
                return result_.ok;
            });
    }

    /// Inlines line `line_number` of the top file, `line`, read the general way.
    void inline_top_line(int top, int line_number, std::string_view line, int colour16) {
        const Placement identity{};
        const ParsedLine parsed = parse_ldraw_line(line);
        if (sink_ != nullptr && parsed.kind != LineKind::invalid) {
            sink_->line(parsed.kind, line, identity, line_number);
        }
        switch (parsed.kind) {
        case LineKind::invalid:
            fail(top, line_number, parsed.problem);
            break;
        case LineKind::edge:
            add_placed_edge(
                top, line_number, Point3{parsed.a.x + 0.0, parsed.a.y + 0.0, parsed.a.z + 0.0},
                Point3{parsed.b.x + 0.0, parsed.b.y + 0.0, parsed.b.z + 0.0},
                parsed.colour == "16" ? colour16 : colour_index(parsed.colour), line_number);
            break;
        case LineKind::reference: {
            const int colour = parsed.colour == "16" ? colour16 : colour_index(parsed.colour);
            open_.push_back(OpenReference{top, line_number});
            const int sub = find_file(top, line_number, parsed.name);
            if (sub >= 0) {
                enter(top, line_number, sub, parsed.placement, colour, 0, line_number);
            }
            open_.pop_back();
            break;
        }
        default:
            break;
        }
    }

    /// Inlines sub-file `sub`, referenced on line `line` of `file` (open
    /// already), placed by `placement`.
    void enter(int file, int line, int sub, const Placement& placement, int colour, int depth,
               int top_line) {
        bool cycle = false;
        for (const OpenReference& open : open_) {
            cycle = cycle || open.file == sub;
        }
        if (cycle) {
            fail(file, line, "sub-file " + entry(sub).shown + " refers back to itself");
            return;
        }
        if (depth + 1 > limits_.max_depth) {
            fail(file, line,
                 "sub-files nested more than " + std::to_string(limits_.max_depth) + " deep");
            return;
        }
        FileEntry& target = entry(sub);
        if (!target.parsed) {
            target.line_count = count_lines(target.text);
        }
        if (target.line_count > limits_.max_lines - lines_read_) {
            fail(file, line, too_many_lines());
            return;
        }
        lines_read_ += target.line_count;
        if (!target.parsed) {
            parse(target);
        }
        if (sink_ != nullptr) {
            sink_->enter();
        }
        inline_file(sub, placement, colour, depth + 1, top_line);
        if (sink_ != nullptr) {
            sink_->leave();
        }
    }

    void inline_file(int file, const Placement& placement, int colour, int depth, int top_line) {
        FileEntry& entry_file = entry(file);
        std::size_t extra = 0;
        // The sink's lines that stand before item `before` of the order.
        const auto extras_before = [&](std::size_t before) {
            for (; sink_ != nullptr && extra < entry_file.extras.size() &&
                   entry_file.extras[extra].before <= before;
                 ++extra) {
                sink_->line(entry_file.extras[extra].kind, entry_file.extras[extra].text, placement,
                            top_line);
            }
        };
        for (std::size_t at = 0; at < entry_file.order.size(); ++at) {
            extras_before(at);
            const int item = entry_file.order[at];
            if (item >= 0) {
                const FileEdge& edge = entry_file.edges[static_cast<std::size_t>(item)];
                add_edge(file, edge.line, edge.a, edge.b, placement,
                         result_colour(entry_file, edge.colour, colour), top_line);
            } else {
                FileReference& reference =
                    entry_file.references[static_cast<std::size_t>(-1 - item)];
                open_.push_back(OpenReference{file, reference.line});
                if (sink_ != nullptr) {
                    sink_->line(LineKind::reference, reference.name, placement, top_line);
                }
                if (reference.target == k_unresolved) {
                    reference.target = find_file(file, reference.line, reference.name);
                }
                if (reference.target >= 0) {
                    enter(file, reference.line, reference.target,
                          compose_placements(placement, reference.placement),
                          result_colour(entry_file, reference.colour, colour), depth, top_line);
                }
                open_.pop_back();
            }
            if (!result_.ok) {
                return;
            }
        }
        extras_before(entry_file.order.size());
        if (entry_file.stop_line != 0) {
            fail(file, entry_file.stop_line, entry_file.stop_problem);
        }
    }

    void add_edge(int file, int line, const Point3& a, const Point3& b, const Placement& placement,
                  int colour, int top_line) {
        add_placed_edge(file, line, apply_placement(placement, a), apply_placement(placement, b),
                        colour, top_line);
    }

    /// Adds the edge from `a` to `b`, placed already.
    void add_placed_edge(int file, int line, const Point3& a, const Point3& b, int colour,
                         int top_line) {
        // Past the limit of edges, that is the failure told.
        if (result_.edges.size() < limits_.max_edges && (!is_finite(a) || !is_finite(b))) {
            fail(file, line, "the edge line, placed, lies beyond the range of numbers");
            return;
        }
        add_finite_edge(file, line, a, b, colour, top_line);
    }

    /// add_placed_edge for an edge whose ends are known to be finite.
    void add_finite_edge(int file, int line, const Point3& a, const Point3& b, int colour,
                         int top_line) {
        if (result_.edges.size() >= limits_.max_edges) {
            fail_edge_limit(file, line);
            return;
        }
        result_.edges.push_back(SourceEdge{a, b, colour, top_line});
    }

    void fail_edge_limit(int file, int line) {
        fail(file, line, "more than " + std::to_string(limits_.max_edges) + " edge lines");
    }

    PartFiles& files_;
    const InlineLimits& limits_;
    InlinedEdges& result_;
    InlinedLineSink* sink_;
    std::deque<FileEntry> entries_; ///< a deque: the parsed lines point into the texts
    std::unordered_map<std::string, int> by_key_;
    std::unordered_map<std::string, int> colour_by_name_;
    std::unordered_map<std::string, int> found_; ///< where a name was looked up: the sub-file
    std::vector<OpenReference> open_;
    long long lines_read_ = 0;
    int last_colour_ = -1; ///< the colour index colour_index gave last
};

} // namespace

void TextLines::assign(std::string_view text) {
    hold(std::string(text), static_cast<std::size_t>(count_lines(text)));
    const char* const base = text_.data();
    for_each_line(text_, [this, base](std::string_view line) {
        add(static_cast<std::size_t>(line.data() - base), line.size());
        return true;
    });
}

void TextLines::hold(std::string text, std::size_t count) {
    text_ = std::move(text);
    starts_.clear();
    lengths_.clear();
    starts_.reserve(count);
    lengths_.reserve(count);
}

void TextLines::add(std::size_t start, std::size_t length) {
    starts_.push_back(static_cast<std::uint32_t>(start));
    lengths_.push_back(static_cast<std::uint32_t>(length));
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(count_lines(text)));
    for_each_line(text, [&lines](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

InlinedEdges inline_edges(std::string text, const std::string& shown_name, const std::string& path,
                          const std::string& key, PartFiles& files, const InlineLimits& limits,
                          InlinedLineSink* sink) {
    InlinedEdges result;
    Inliner inliner(files, limits, result, sink);
    inliner.run(std::move(text), shown_name, path, key);
    return result;
}

} // namespace spanrel
