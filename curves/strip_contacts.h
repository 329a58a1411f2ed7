// Where the strips of a part meet the part's own facets and one another: the
// boundary edges of each strip (an edge of one of its facets that no other
// facet of the strip has) and the facets that share them, both ends within
// k_tolerance.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "curves/part_facets.h"
#include "curves/surface_tidy.h"
#include "driver/working_set.h"

namespace spanrel {

/// Owner of a facet that shares a strip's edge: the part itself.
inline constexpr int k_part_owner = -1;

/// One facet's side: facet `facet` of strip `strip` (or of the part), the
/// edge from its corner `corner` to the next one.
struct FacetSide {
    int strip = k_part_owner;
    int facet = 0;
    int corner = 0;
};

/// A boundary edge of a strip and a facet that shares it.
struct EdgeContact {
    FacetSide edge;        ///< the strip's boundary edge
    FacetSide other;       ///< the part's facet or another strip's
    bool opposite = false; ///< the other facet runs along the edge the other way
};

/// Segments found by their ends, in either order, within k_tolerance.
class SegmentGrid {
public:
    /// Adds segment `id` from `a` to `b`.
    void add(int id, const Point3& a, const Point3& b);
    /// The ids of the segments whose ends lie within the tolerance of `a`
    /// and `b`, in either order, in the order added.
    std::vector<int> find(const Point3& a, const Point3& b) const;

private:
    struct Entry {
        Point3 a;
        Point3 b;
        int id;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::size_t, std::vector<int>> cells_; ///< cell of an end: entries
};

/// A strip's boundary edges: edge(s) of one of its facets that no other of
/// its facets has (ends in either order, equal as written).
std::vector<FacetSide> boundary_edges(const Strip& strip, int strip_index);

/// Every contact of every strip's boundary edges with the part's facets and
/// with the facets of the other strips, strip by strip in facet order.
std::vector<EdgeContact> find_contacts(const std::vector<Strip>& strips,
                                       const std::vector<PartFacet>& facets);

/// Corner `k` of a facet of the part or a strip, and its corner count.
const Point3& side_corner(const FacetSide& side, int k, const std::vector<Strip>& strips,
                          const std::vector<PartFacet>& facets);
int side_corners(const FacetSide& side, const std::vector<Strip>& strips,
                 const std::vector<PartFacet>& facets);

} // namespace spanrel
