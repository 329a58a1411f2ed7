// Sub-file inlining: the edge lines of an LDraw file with every type-1
// reference replaced by the edge lines of the file it names, placed by the
// reference's matrix, to any depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "curves/ldraw_lines.h"
#include "curves/transform.h"
#include "driver/working_set.h"

namespace spanrel {

/// How reading a file ended.
enum class ReadResult { ok, known, too_large, failed };

/// Whether the file of identity `key` was read before.
using KnownFile = std::function<bool(const std::string& key)>;

/// Where sub-files come from: a folder tree on disk, or files in memory.
class PartFiles {
public:
    virtual ~PartFiles() = default;

    /// Looks up `name` (normalised, see normalise_reference_name) for a
    /// reference in the file `referencing_path` (as this source gave it;
    /// empty for standard input). A name referenced from a file of the
    /// library (`from_library`) is looked up in the library's folders alone,
    /// any other in the referencing file's own folder first. On success sets
    /// `path` (how the file is opened and shown) and `in_library`. Otherwise
    /// adds every folder it looked in to `tried`.
    virtual bool locate(const std::string& referencing_path, bool from_library,
                        const std::string& name, std::string& path, bool& in_library,
                        std::vector<std::string>& tried) = 0;

    /// Reads file `path` whole into `text`, setting `key` to its identity
    /// (the same text for the same file, however it was reached). Stops
    /// early when `known` says that file was read before, and when it holds
    /// more than `max_bytes`; on a failure `cause` tells why (see
    /// failure_cause).
    virtual ReadResult read(const std::string& path, std::size_t max_bytes, const KnownFile& known,
                            std::string& text, std::string& key, int& cause) = 0;
};

/// Bounds that keep a hostile or broken file set from running away.
struct InlineLimits {
    int max_depth = 64;                       ///< sub-files within sub-files
    long long max_lines = 20'000'000;         ///< lines read, each inlined copy counted
    std::size_t max_edges = 1'000'000;        ///< edge lines after inlining
    std::size_t max_file_bytes = 256u << 20;  ///< bytes of one file
    std::size_t max_total_bytes = 256u << 20; ///< bytes of all files read, the top file too
};

/// One edge line after inlining.
struct SourceEdge {
    Point3 a;
    Point3 b;
    int colour = 0;      ///< index into InlinedEdges::colours
    int source_line = 0; ///< line of the top file it comes from, from 1
};

/// The lines of a text as split_lines splits them, kept as offsets into one
/// copy of the text.
class TextLines {
public:
    /// Holds a copy of `text` and its lines.
    void assign(std::string_view text);
    /// Holds `text`, with room for `count` lines and none yet.
    void hold(std::string text, std::size_t count);
    /// Adds the line of `length` bytes at `start` of the text held.
    void add(std::size_t start, std::size_t length);
    /// The text held.
    const std::string& text() const {
        return text_;
    }
    std::size_t size() const {
        return starts_.size();
    }
    bool empty() const {
        return starts_.empty();
    }
    /// Line `k`, from 0, without its line end.
    std::string_view operator[](std::size_t k) const {
        return std::string_view(text_).substr(starts_[k], lengths_[k]);
    }

private:
    std::string text_;
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint32_t> lengths_;
};

/// What inlining gave.
struct InlinedEdges {
    std::vector<SourceEdge> edges;    ///< in file order, a reference's edges at its place
    std::vector<std::string> colours; ///< the colours the edges are drawn in, as written
    TextLines lines;                  ///< the top file's lines as written, without line ends
    std::size_t bytes_read = 0;       ///< bytes of all files read, the top file's too
    bool ok = true;
    bool file_missing = false; ///< the failure is a sub-file not found or unreadable
    std::string message;       ///< on failure: what went wrong, where (one or more lines)
};

/// What else a caller may take from the inlining besides the edges: the
/// comments (BFC statements among them), facets and conditional lines of
/// every file and its type-1 lines, in the order inlined, with the
/// placement they are drawn at. Called only when given to inline_edges.
class InlinedLineSink {
public:
    virtual ~InlinedLineSink() = default;

    /// Line `text` of kind `kind` of the file being inlined, placed by
    /// `placement`, brought in by line `top_line` of the top file (of a
    /// sub-file's type-1 line, `text` is the name it refers to).
    virtual void line(LineKind kind, std::string_view text, const Placement& placement,
                      int top_line) = 0;
    /// The reference just given to line() is entered: its file's lines follow.
    virtual void enter() = 0;
    /// The lines of the reference entered last are done.
    virtual void leave() = 0;
};

/// Inlines the file `text` (held then as the result's `lines`: moved in, it
/// is not copied), shown in messages as `shown_name`, whose folder is that
/// of `path` (empty: the current folder) and whose identity for reference
/// cycles is `key`. Lines are counted before they are kept, each
/// sub-file is read once however it is named (by its identity) and parsed
/// once however often it is placed, and the text of all files read together
/// is held to limits.max_total_bytes, `text` included. Colour 16 on an edge line takes the colour
/// of the reference that brought it in; the top file's own lines count as drawn in colour 16.
/// Comments, BFC statements, faces and conditional lines are passed over (an inverted or mirrored
/// placement changes no edge). Built-in edge primitives stand in for sub-files that `files` lacks.
/// Those lines, and the type-1 lines, go to `sink` as well, when there is one.
InlinedEdges inline_edges(std::string text, const std::string& shown_name, const std::string& path,
                          const std::string& key, PartFiles& files, const InlineLimits& limits,
                          InlinedLineSink* sink = nullptr);

/// The lines of `text`: split at LF, a CR before it dropped, a UTF-8 byte
/// order mark at the start dropped; no empty line after a final line end.
std::vector<std::string_view> split_lines(std::string_view text);

} // namespace spanrel
