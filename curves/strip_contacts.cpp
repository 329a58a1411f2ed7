/*
 * Matches strip boundary edges to the facets that share them by sorting points into
 * tolerance-sized grid cells and comparing only what lies in nearby cells. find_contacts first
 * indexes the facet sides of the part and the strips, then takes each strip's boundary_edges and
 * looks them up in both directions. The results hold strip, facet and corner numbers, so they make
 * sense only with the same vectors, unchanged. SegmentGrid uses the same cells for loose segments,
 * on its own.
 */
#include "curves/strip_contacts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace spanrel {

namespace {

using PointKey = std::array<double, 3>;

PointKey key_of(const Point3& p) {
    return PointKey{p.x, p.y, p.z};
}

/// The cell of the grid of k_tolerance that `p` lies in: points within the
/// tolerance of each other lie in the same or neighbouring cells.
struct Cell {
    std::int64_t x;
    std::int64_t y;
    std::int64_t z;
    bool operator==(const Cell&) const = default;
};

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        // Unsigned, so that far cells wrap instead of overflowing.
        const auto x = static_cast<std::uint64_t>(c.x);
        const auto y = static_cast<std::uint64_t>(c.y);
        const auto z = static_cast<std::uint64_t>(c.z);
        return static_cast<std::size_t>((x * 73856093u) ^ (y * 19349663u) ^ (z * 83492791u));
    }
};

// Uses floor because a plain cast rounds toward zero and would make the cell at 0 twice as wide:
// -0.5 goes to cell -1 and 0.5 to cell 0. The limit also keeps the cast in range, and a NaN fails
// the comparison and lands in cell 0.
std::int64_t cell_coordinate(double v) {
    const double cell = std::floor(v / k_tolerance);
    // Far outside model sizes every point shares one cell: slower, still right.
    return std::fabs(cell) < 1e15 ? static_cast<std::int64_t>(cell) : 0;
}

Cell cell_of(const Point3& p) {
    return Cell{cell_coordinate(p.x), cell_coordinate(p.y), cell_coordinate(p.z)};
}

bool near(const Point3& p, const Point3& q) {
    return manhattan_distance(p, q) < k_tolerance;
}

/// Every facet side of the part and the strips, by the cell of its start.
class SideIndex {
public:
    void add(const FacetSide& side, const Point3& start) {
        cells_[cell_of(start)].push_back(side);
    }

    /// The sides that start within the tolerance of `start` and end within
    /// it of `end`.
    template <typename Visit>
    void find(const Point3& start, const Point3& end, const std::vector<Strip>& strips,
              const std::vector<PartFacet>& facets, Visit visit) const {
        const Cell at = cell_of(start);
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = cells_.find(Cell{at.x + dx, at.y + dy, at.z + dz});
                    if (found == cells_.end()) {
                        continue;
                    }
                    for (const FacetSide& side : found->second) {
                        const int n = side_corners(side, strips, facets);
                        const Point3& a = side_corner(side, side.corner, strips, facets);
                        const Point3& b = side_corner(side, (side.corner + 1) % n, strips, facets);
                        // Sides are filed under their start alone, so a match runs the same way as
                        // start to end. The caller swaps the two points to get the sides that run
                        // the other way.
                        if (near(a, start) && near(b, end)) {
                            visit(side);
                        }
                    }
                }
            }
        }
    }

private:
    std::unordered_map<Cell, std::vector<FacetSide>, CellHash> cells_;
};

// Different cells can share a key, since only the hash is kept. SegmentGrid::find therefore tests
// the real distances, and a clash costs time but gives no wrong match.
std::size_t cell_key(const Cell& c) {
    return CellHash{}(c);
}

} // namespace

void SegmentGrid::add(int id, const Point3& a, const Point3& b) {
    const int entry = static_cast<int>(entries_.size());
    entries_.push_back(Entry{a, b, id});
    const std::size_t key_a = cell_key(cell_of(a));
    const std::size_t key_b = cell_key(cell_of(b));
    cells_[key_a].push_back(entry);
    // Both ends are filed because find searches around one point only, which may match either end.
    // A segment with both ends under one key is listed once.
    if (key_b != key_a) {
        cells_[key_b].push_back(entry);
    }
}

std::vector<int> SegmentGrid::find(const Point3& a, const Point3& b) const {
    std::vector<int> entries;
    const Cell at = cell_of(a);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                const auto found = cells_.find(cell_key(Cell{at.x + dx, at.y + dy, at.z + dz}));
                if (found == cells_.end()) {
                    continue;
                }
                for (const int entry : found->second) {
                    const Entry& e = entries_[static_cast<std::size_t>(entry)];
                    if ((near(e.a, a) && near(e.b, b)) || (near(e.a, b) && near(e.b, a))) {
                        entries.push_back(entry);
                    }
                }
            }
        }
    }
    // One entry can turn up several times: through both of its ends, or when two of the 27 cells
    // share a key. Sorting the entry numbers lets unique drop the repeats and restores the order
    // of adding. An id given to add twice still comes back twice.
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    std::vector<int> ids;
    ids.reserve(entries.size());
    for (const int entry : entries) {
        ids.push_back(entries_[static_cast<std::size_t>(entry)].id);
    }
    return ids;
}

// Returns a reference into `strips` or `facets`, valid only while that vector is left alone. `k`
// is not checked, so callers wrap it by side_corners, as in (corner + 1) % n.
const Point3& side_corner(const FacetSide& side, int k, const std::vector<Strip>& strips,
                          const std::vector<PartFacet>& facets) {
    if (side.strip == k_part_owner) {
        return facets[static_cast<std::size_t>(side.facet)].at[k];
    }
    return strips[static_cast<std::size_t>(side.strip)]
        .facets[static_cast<std::size_t>(side.facet)]
        .at[k];
}

int side_corners(const FacetSide& side, const std::vector<Strip>& strips,
                 const std::vector<PartFacet>& facets) {
    if (side.strip == k_part_owner) {
        return facets[static_cast<std::size_t>(side.facet)].corners;
    }
    return strips[static_cast<std::size_t>(side.strip)]
        .facets[static_cast<std::size_t>(side.facet)]
        .corners;
}

// Counts the facet sides between each pair of points, then keeps the sides counted once. A quad
// and a triangle sharing one side have 7 sides; the shared one is counted twice, so 5 are
// returned. A side used three times is left out as well.
std::vector<FacetSide> boundary_edges(const Strip& strip, int strip_index) {
    std::map<std::array<PointKey, 2>, int> uses;
    const auto key = [](const Point3& a, const Point3& b) {
        std::array<PointKey, 2> k{key_of(a), key_of(b)};
        std::sort(k.begin(), k.end());
        return k;
    };
    for (const StripFacet& facet : strip.facets) {
        for (int c = 0; c < facet.corners; ++c) {
            ++uses[key(facet.at[c], facet.at[(c + 1) % facet.corners])];
        }
    }
    std::vector<FacetSide> edges;
    for (std::size_t f = 0; f < strip.facets.size(); ++f) {
        const StripFacet& facet = strip.facets[f];
        for (int c = 0; c < facet.corners; ++c) {
            if (uses[key(facet.at[c], facet.at[(c + 1) % facet.corners])] == 1) {
                edges.push_back(FacetSide{strip_index, static_cast<int>(f), c});
            }
        }
    }
    return edges;
}

// The contacts of one boundary edge are pushed one after another, same direction first and then
// opposite, and find_joins relies on that grouping. An edge on the boundary of two strips is
// reported from both, once with each strip as `edge`.
std::vector<EdgeContact> find_contacts(const std::vector<Strip>& strips,
                                       const std::vector<PartFacet>& facets) {
    SideIndex index;
    for (std::size_t f = 0; f < facets.size(); ++f) {
        for (int c = 0; c < facets[f].corners; ++c) {
            index.add(FacetSide{k_part_owner, static_cast<int>(f), c}, facets[f].at[c]);
        }
    }
    for (std::size_t s = 0; s < strips.size(); ++s) {
        for (std::size_t f = 0; f < strips[s].facets.size(); ++f) {
            const StripFacet& facet = strips[s].facets[f];
            for (int c = 0; c < facet.corners; ++c) {
                index.add(FacetSide{static_cast<int>(s), static_cast<int>(f), c}, facet.at[c]);
            }
        }
    }
    std::vector<EdgeContact> contacts;
    for (std::size_t s = 0; s < strips.size(); ++s) {
        for (const FacetSide& edge : boundary_edges(strips[s], static_cast<int>(s))) {
            const int n = side_corners(edge, strips, facets);
            const Point3& a = side_corner(edge, edge.corner, strips, facets);
            const Point3& b = side_corner(edge, (edge.corner + 1) % n, strips, facets);
            const auto add = [&](bool opposite) {
                return [&contacts, &edge, opposite](const FacetSide& other) {
                    // The index holds the strip's own sides too, so without this test each edge
                    // would find itself.
                    if (other.strip != edge.strip) {
                        contacts.push_back(EdgeContact{edge, other, opposite});
                    }
                };
            };
            index.find(a, b, strips, facets, add(false));
            index.find(b, a, strips, facets, add(true));
        }
    }
    return contacts;
}

} // namespace spanrel
