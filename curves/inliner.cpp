#include "curves/inliner.h"

#include <cmath>
#include <deque>
#include <unordered_map>
#include <utility>

#include "curves/edge_primitives.h"
#include "curves/ldraw_lines.h"
#include "curves/reference_names.h"
#include "curves/transform.h"

namespace spanrel {

namespace {

bool is_finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// One file met while inlining, read once however often it is referenced.
struct FileEntry {
    std::string path;
    std::string shown;
    std::string text;
    std::vector<std::string_view> lines;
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

    void run(std::string_view text, const std::string& shown, const std::string& path,
             const std::string& key) {
        const int top = add_file(path, shown, key, std::string(text));
        for (std::string_view line : entries_[static_cast<std::size_t>(top)].lines) {
            result_.lines.emplace_back(line);
        }
        const int colour16 = colour_index("16");
        inline_file(top, Placement{}, colour16, 0, 0);
    }

private:
    int add_file(const std::string& path, const std::string& shown, const std::string& key,
                 std::string text) {
        FileEntry entry;
        entry.path = path;
        entry.shown = shown;
        entry.text = std::move(text);
        entries_.push_back(std::move(entry));
        FileEntry& added = entries_.back();
        added.lines = split_lines(added.text);
        const int index = static_cast<int>(entries_.size()) - 1;
        by_key_.emplace(key, index);
        return index;
    }

    int colour_index(std::string_view colour) {
        const auto [it, added] =
            colour_by_name_.emplace(std::string(colour), static_cast<int>(result_.colours.size()));
        if (added) {
            result_.colours.emplace_back(colour);
        }
        return it->second;
    }

    /// Ends the inlining with `what` about line `line` of file `file`,
    /// followed by the references that led there.
    void fail(int file, int line, const std::string& what) {
        if (!result_.ok) {
            return;
        }
        result_.ok = false;
        std::string message = entries_[static_cast<std::size_t>(file)].shown + " line " +
                              std::to_string(line) + ": " + what;
        for (std::size_t k = open_.size(); k-- > 0;) {
            if (open_[k].file == file && open_[k].line == line) {
                continue;
            }
            message += "\n  referenced from " +
                       entries_[static_cast<std::size_t>(open_[k].file)].shown + " line " +
                       std::to_string(open_[k].line);
        }
        result_.message = message;
    }

    /// The file a reference on line `line` of `file` names, read if new;
    /// -1 after a failure.
    int find_file(int file, int line, std::string_view written_name) {
        const std::string name = normalise_reference_name(written_name);
        // The same name from the same file is the same sub-file: looked up once.
        const std::string asked = std::to_string(file) + '\n' + name;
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
        std::string key;
        std::vector<std::string> tried;
        const FileEntry& from = entries_[static_cast<std::size_t>(file)];
        if (files_.locate(from.path, name, path, key, tried)) {
            const auto known = by_key_.find(key);
            if (known != by_key_.end()) {
                return known->second;
            }
            std::string text;
            if (!files_.read(path, text, limits_.max_file_bytes)) {
                result_.file_missing = true;
                fail(file, line, "cannot read sub-file " + path);
                return -1;
            }
            if (text.size() > limits_.max_file_bytes) {
                fail(file, line,
                     "sub-file " + path + " is larger than " +
                         std::to_string(limits_.max_file_bytes) + " bytes");
                return -1;
            }
            return add_file(path, path, key, std::move(text));
        }
        const std::string builtin_key = "built-in:" + name;
        const auto known = by_key_.find(builtin_key);
        if (known != by_key_.end()) {
            return known->second;
        }
        std::string text;
        if (builtin_edge_primitive(name, text)) {
            return add_file("", name + " (built in)", builtin_key, std::move(text));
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

    void inline_file(int file, const Placement& placement, int colour, int depth, int top_line) {
        for (std::size_t k = 0;
             result_.ok && k < entries_[static_cast<std::size_t>(file)].lines.size(); ++k) {
            const int line_number = static_cast<int>(k) + 1;
            if (++lines_read_ > limits_.max_lines) {
                fail(file, line_number,
                     "more than " + std::to_string(limits_.max_lines) +
                         " lines to read with every sub-file inlined");
                return;
            }
            const int at_top = depth == 0 ? line_number : top_line;
            const ParsedLine parsed =
                parse_ldraw_line(entries_[static_cast<std::size_t>(file)].lines[k]);
            if (sink_ != nullptr && parsed.kind != LineKind::invalid) {
                sink_->line(parsed, entries_[static_cast<std::size_t>(file)].lines[k], placement,
                            at_top);
            }
            switch (parsed.kind) {
            case LineKind::invalid:
                fail(file, line_number, parsed.problem);
                return;
            case LineKind::edge:
                add_edge(file, line_number, parsed, placement, colour, at_top);
                break;
            case LineKind::reference:
                enter_reference(file, line_number, parsed, placement, colour, depth, at_top);
                break;
            default:
                break;
            }
        }
    }

    void add_edge(int file, int line, const ParsedLine& parsed, const Placement& placement,
                  int colour, int top_line) {
        if (result_.edges.size() >= limits_.max_edges) {
            fail(file, line, "more than " + std::to_string(limits_.max_edges) + " edge lines");
            return;
        }
        SourceEdge edge;
        edge.a = apply_placement(placement, parsed.a);
        edge.b = apply_placement(placement, parsed.b);
        if (!is_finite(edge.a) || !is_finite(edge.b)) {
            fail(file, line, "the edge line, placed, lies beyond the range of numbers");
            return;
        }
        edge.colour = parsed.colour == "16" ? colour : colour_index(parsed.colour);
        edge.source_line = top_line;
        result_.edges.push_back(edge);
    }

    void enter_reference(int file, int line, const ParsedLine& parsed, const Placement& placement,
                         int colour, int depth, int top_line) {
        open_.push_back(OpenReference{file, line});
        const int sub = find_file(file, line, parsed.name);
        if (sub >= 0) {
            bool cycle = false;
            for (const OpenReference& open : open_) {
                cycle = cycle || open.file == sub;
            }
            if (cycle) {
                fail(file, line,
                     "sub-file " + entries_[static_cast<std::size_t>(sub)].shown +
                         " refers back to itself");
            } else if (depth + 1 > limits_.max_depth) {
                fail(file, line,
                     "sub-files nested more than " + std::to_string(limits_.max_depth) + " deep");
            } else {
                const int sub_colour = parsed.colour == "16" ? colour : colour_index(parsed.colour);
                if (sink_ != nullptr) {
                    sink_->enter();
                }
                inline_file(sub, compose_placements(placement, parsed.placement), sub_colour,
                            depth + 1, top_line);
                if (sink_ != nullptr) {
                    sink_->leave();
                }
            }
        }
        open_.pop_back();
    }

    PartFiles& files_;
    const InlineLimits& limits_;
    InlinedEdges& result_;
    InlinedLineSink* sink_;
    std::deque<FileEntry> entries_; ///< a deque: the lines point into the texts
    std::unordered_map<std::string, int> by_key_;
    std::unordered_map<std::string, int> colour_by_name_;
    std::unordered_map<std::string, int> found_; ///< file index and name: the sub-file
    std::vector<OpenReference> open_;
    long long lines_read_ = 0;
};

} // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

InlinedEdges inline_edges(std::string_view text, const std::string& shown_name,
                          const std::string& path, const std::string& key, PartFiles& files,
                          const InlineLimits& limits, InlinedLineSink* sink) {
    InlinedEdges result;
    Inliner inliner(files, limits, result, sink);
    inliner.run(text, shown_name, path, key);
    return result;
}

} // namespace spanrel
