// Records, stores and constants shared by every phase of a run.
//
// Naming: types are UpperCamelCase, functions, fields and variables snake_case,
// constants k_snake_case. Records are plain fixed fields; records refer to one
// another by integer index, never by pointer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace spanrel {

/// A point, or the difference of two points, in LDraw model units.
struct Point3 {
    double x;
    double y;
    double z;
};

/// A raw segment as read from one type-2 line, or one sub-segment of a polyline.
struct Segment {
    Point3 start;
    Point3 end;
};

/// End `end` of a segment: 0 its start, 1 its end.
inline const Point3& end_point(const Segment& segment, int end) {
    return end == 0 ? segment.start : segment.end;
}

/// Special values of EndLink::partner_segment.
inline constexpr int k_end_free = -1;   ///< no other end continues this one
inline constexpr int k_end_walked = -2; ///< the segment has been appended to the polyline

/// What continues one end of a raw segment.
struct EndLink {
    int partner_segment; ///< segment index, or k_end_free, or k_end_walked
    int partner_end;     ///< 0 start, 1 end of the partner; meaningful only for an index
};

/// An ordered run of sub-segments, as the points the sweep reads: point k
/// of the polyline is points[k] for k = 0 .. count, point count being the
/// closing point. Each point is stored once. The sweep, the last phase to
/// read the points, empties them and keeps the count.
struct Polyline {
    std::vector<Point3> points;
    int count = 0;
};

/// A triangle (a, b, c) or a quad (a, b, c, d).
struct Facet {
    Point3 a;
    Point3 b;
    Point3 c;
    Point3 d; ///< meaningful for a quad only
};

/// What a facet slot holds. A triangle and a quad have the numbers of the
/// LDraw line types they are written as (the surface writer writes them); the
/// other two are written as no line.
enum class FacetKind : int {
    suppressed,   ///< a degenerate triangle the sweep dropped
    absorbed,     ///< merged into the quad of the slot before it; not written
    triangle = 3, ///< written as a type-3 line
    quad = 4,     ///< written as a type-4 line, absorbing the next slot
};

/// A type-5 conditional line: the two ends, then the two control points.
struct CondLine {
    Point3 p1;
    Point3 p2;
    Point3 c1;
    Point3 c2;
};

/// The conditional lines of the pair slots, held only where one is recorded:
/// a strip of a million facets with few folds keeps few lines. A slot has a
/// conditional line exactly when one is recorded on it. Lines are recorded
/// in increasing slot order, as refinement walks the pairs.
class CondLineStore {
public:
    CondLineStore() = default;

    /// `slots` pair slots, none recorded. Room for a line on every slot is
    /// reserved at once, so recording never moves the lines; only the part
    /// that is recorded is ever touched.
    void reset(std::size_t slots) {
        slot_count_ = slots;
        slots_.clear();
        lines_.clear();
        slots_.reserve(slots);
        lines_.reserve(slots);
    }

    /// Records `line` on `slot`, which lies above every slot recorded so far.
    void record(int slot, const CondLine& line) {
        slots_.push_back(slot);
        lines_.push_back(line);
    }

    /// Number of pair slots.
    std::size_t size() const {
        return slot_count_;
    }
    bool empty() const {
        return slot_count_ == 0;
    }

    /// Index, in recording order, of the first line recorded on `slot` or above.
    std::size_t first_recorded_from(std::size_t slot) const {
        return static_cast<std::size_t>(std::lower_bound(slots_.begin(), slots_.end(), slot,
                                                         [](int recorded, std::size_t wanted) {
                                                             return static_cast<std::size_t>(
                                                                        recorded) < wanted;
                                                         }) -
                                        slots_.begin());
    }
    std::size_t recorded_count() const {
        return slots_.size();
    }
    int recorded_slot(std::size_t k) const {
        return slots_[k];
    }
    const CondLine& recorded_line(std::size_t k) const {
        return lines_[k];
    }

private:
    std::vector<int> slots_;      ///< slot of each recorded line, increasing
    std::vector<CondLine> lines_; ///< the recorded lines, in slot order
    std::size_t slot_count_ = 0;
};

/// Options of one run, fixed once the command line has been read.
struct RunOptions {
    int reverse_second = 0;         ///< -r: reverse line 2
    int sequential_sweep = 0;       ///< -s: sequential sweep instead of shorter diagonal
    double bias = 0.0;              ///< -b: in [k_bias_min, k_bias_max]
    double split_length = 100000.0; ///< -l: segments longer than this are split; > 0
};

/// The three file names of a run, as typed on the command line.
struct FileNames {
    std::string line_file1;
    std::string line_file2;
    std::string surface_file;
};

/// Everything a run computes, in the order the phases fill it.
struct WorkingSet {
    // Line input, for line file 1 and then line file 2 in turn.
    std::vector<Segment> raw_segments; ///< one per type-2 line of the file being read
    std::vector<EndLink> end_links;    ///< two per raw segment: its start, then its end

    Polyline line1;
    Polyline line2;

    // Surface: facet slots 0 to facet_count-1 are the surface; slot facet_count
    // holds the closing copy of facet 0 during refinement.
    std::vector<Facet> facets;
    std::vector<FacetKind> kinds; ///< one per facet slot
    CondLineStore cond_lines;     ///< one per pair slot, held where recorded
    int facet_count = 0;
};

// Constants shared by the phases.
inline constexpr double k_tolerance = 0.1; ///< Manhattan distance at which points coincide
inline constexpr double k_far_distance =
    100000.0;                                 ///< starting best distance of the nearest-end search
inline constexpr int k_max_edge_lines = 2000; ///< type-2 lines kept per line file
inline constexpr int k_max_sub_segments = 1000000; ///< sub-segments one polyline may hold
inline constexpr double k_fold_threshold = 0.016;  ///< fold measure above which a pair is folded
inline constexpr double k_min_corner_norm2 =
    1e-6; ///< least squared length of a quad's corner normal
inline constexpr double k_bias_min = -100.0;
inline constexpr double k_bias_max = 100.0;
inline constexpr int k_facet_colour = 16; ///< LDraw main colour, inherited from the parent
inline constexpr int k_edge_colour = 24;  ///< LDraw edge colour

/// |dx| + |dy| + |dz|, summed left to right: the measure of every "same point"
/// and "nearest" test.
inline double manhattan_distance(const Point3& p, const Point3& q) {
    return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z);
}

/// Straight-line length of q - p.
inline double euclidean_distance(const Point3& p, const Point3& q) {
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double dz = q.z - p.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace spanrel
