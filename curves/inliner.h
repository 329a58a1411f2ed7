// Sub-file inlining: the edge lines of an LDraw file with every type-1
// reference replaced by the edge lines of the file it names, placed by the
// reference's matrix, to any depth.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "curves/ldraw_lines.h"
#include "driver/working_set.h"

namespace spanrel {

/// Where sub-files come from: a folder tree on disk, or files in memory.
class PartFiles {
public:
    virtual ~PartFiles() = default;

    /// Looks up `name` (normalised, see normalise_reference_name) for a
    /// reference in the file `referencing_path` (as this source gave it;
    /// empty for standard input). On success sets `path` (how the file is
    /// opened and shown) and `key` (the same text for the same file, however
    /// it was reached). Otherwise adds every folder it looked in to `tried`.
    virtual bool locate(const std::string& referencing_path, const std::string& name,
                        std::string& path, std::string& key, std::vector<std::string>& tried) = 0;

    /// Reads file `path` into `text`, but no more than `max_bytes` + 1
    /// bytes; false when it cannot be read.
    virtual bool read(const std::string& path, std::string& text, std::size_t max_bytes) = 0;
};

/// Bounds that keep a hostile or broken file set from running away.
struct InlineLimits {
    int max_depth = 64;                      ///< sub-files within sub-files
    long long max_lines = 20'000'000;        ///< lines read, each inlined copy counted
    std::size_t max_edges = 1'000'000;       ///< edge lines after inlining
    std::size_t max_file_bytes = 256u << 20; ///< bytes of one file
};

/// One edge line after inlining.
struct SourceEdge {
    Point3 a;
    Point3 b;
    int colour = 0;      ///< index into InlinedEdges::colours
    int source_line = 0; ///< line of the top file it comes from, from 1
};

/// What inlining gave.
struct InlinedEdges {
    std::vector<SourceEdge> edges;    ///< in file order, a reference's edges at its place
    std::vector<std::string> colours; ///< the colours the edges are drawn in, as written
    std::vector<std::string> lines;   ///< the top file's lines as written, without line ends
    bool ok = true;
    bool file_missing = false; ///< the failure is a sub-file not found or unreadable
    std::string message;       ///< on failure: what went wrong, where (one or more lines)
};

/// What else a caller may take from the inlining besides the edges: every
/// line of every file in the order inlined, with the placement it is drawn
/// at. Called only when given to inline_edges.
class InlinedLineSink {
public:
    virtual ~InlinedLineSink() = default;

    /// Line `text` (parsed as `parsed`) of the file being inlined, placed by
    /// `placement`, brought in by line `top_line` of the top file.
    virtual void line(const ParsedLine& parsed, std::string_view text, const Placement& placement,
                      int top_line) = 0;
    /// The reference just given to line() is entered: its file's lines follow.
    virtual void enter() = 0;
    /// The lines of the reference entered last are done.
    virtual void leave() = 0;
};

/// Inlines the file `text`, shown in messages as `shown_name`, whose folder
/// is that of `path` (empty: the current folder) and whose identity for
/// reference cycles is `key`. Colour 16 on an edge line takes the colour of
/// the reference that brought it in; the top file's own lines count as drawn
/// in colour 16. Comments, BFC statements, faces and conditional lines are
/// passed over (an inverted or mirrored placement changes no edge).
/// Built-in edge primitives stand in for sub-files that `files` lacks.
/// Every line inlined goes to `sink` as well, when there is one.
InlinedEdges inline_edges(std::string_view text, const std::string& shown_name,
                          const std::string& path, const std::string& key, PartFiles& files,
                          const InlineLimits& limits, InlinedLineSink* sink = nullptr);

/// The lines of `text`: split at LF, a CR before it dropped, a UTF-8 byte
/// order mark at the start dropped; no empty line after a final line end.
std::vector<std::string_view> split_lines(std::string_view text);

} // namespace spanrel
