#include "curves/smooth_joins.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "refine/geometry.h"

namespace spanrel {

namespace {

Point3 facet_normal(const FacetSide& side, const std::vector<Strip>& strips,
                    const std::vector<PartFacet>& facets) {
    const int n = side_corners(side, strips, facets);
    const Point3& a = side_corner(side, 0, strips, facets);
    const Point3& b = side_corner(side, 1, strips, facets);
    const Point3& c = side_corner(side, 2, strips, facets);
    if (n == 4) {
        // The diagonals' cross product: the mean normal of both halves.
        return cross(difference(c, a), difference(side_corner(side, 3, strips, facets), b));
    }
    return cross(difference(b, a), difference(c, a));
}

/// The corner of the facet off its side `side`: the one after the side's end.
const Point3& far_corner(const FacetSide& side, const std::vector<Strip>& strips,
                         const std::vector<PartFacet>& facets) {
    const int n = side_corners(side, strips, facets);
    return side_corner(side, (side.corner + 2) % n, strips, facets);
}

bool same_side(const FacetSide& a, const FacetSide& b) {
    return a.strip == b.strip && a.facet == b.facet && a.corner == b.corner;
}

} // namespace

double join_angle(const EdgeContact& contact, const std::vector<Strip>& strips,
                  const std::vector<PartFacet>& facets) {
    const Point3 n1 = facet_normal(contact.edge, strips, facets);
    Point3 n2 = facet_normal(contact.other, strips, facets);
    // Two facets facing one side of a surface run along their common edge
    // in opposite directions.
    if (!contact.opposite) {
        n2 = Point3{-n2.x, -n2.y, -n2.z};
    }
    const Point3 w = cross(n1, n2);
    return std::atan2(std::sqrt(dot(w, w)), dot(n1, n2)) * 180.0 / std::numbers::pi;
}

StripJoins find_joins(const std::vector<Strip>& strips, const std::vector<PartFacet>& facets,
                      const std::vector<EdgeContact>& contacts) {
    StripJoins joins;
    std::size_t k = 0;
    while (k < contacts.size()) {
        // The contacts of one boundary edge stand together.
        std::size_t end = k;
        while (end < contacts.size() && same_side(contacts[end].edge, contacts[k].edge)) {
            ++end;
        }
        const FacetSide& edge = contacts[k].edge;
        bool any = false;
        bool smooth = true;
        const EdgeContact* first = nullptr;
        for (std::size_t j = k; j < end; ++j) {
            const EdgeContact& contact = contacts[j];
            // A join of two strips is taken from the earlier strip's side.
            if (contact.other.strip != k_part_owner && contact.other.strip < edge.strip) {
                continue;
            }
            any = true;
            first = first == nullptr ? &contact : first;
            // Written so that an angle that is not a number is no smooth join.
            smooth = smooth && join_angle(contact, strips, facets) <= k_smooth_join_degrees;
        }
        if (any) {
            const int n = side_corners(edge, strips, facets);
            const Point3& a = side_corner(edge, edge.corner, strips, facets);
            const Point3& b = side_corner(edge, (edge.corner + 1) % n, strips, facets);
            if (smooth) {
                joins.smooth.push_back(JoinLine{a, b, far_corner(edge, strips, facets),
                                                far_corner(first->other, strips, facets)});
            } else {
                joins.hard.push_back(Segment{a, b});
            }
        }
        k = end;
    }
    return joins;
}

} // namespace spanrel
