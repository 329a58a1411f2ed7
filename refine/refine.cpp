#include "refine/refine.h"

#include <cstddef>
#include <ostream>

#include "refine/geometry.h"

namespace spanrel {
namespace {

/// Marks a vertex position that does not exist in a facet.
constexpr int k_no_vertex = -1;

/// A triangle's corners by position: 0 for a, 1 for b, 2 for c.
struct Corners {
    Point3 at[3];
};

Corners corners_of(const Facet& facet) {
    return {{facet.a, facet.b, facet.c}};
}

/// How the two triangles of one pair meet: the first two shared corners of P,
/// P's unshared corner and Q's last unshared corner, k_no_vertex where absent.
struct Contact {
    int shared1 = k_no_vertex;
    int shared2 = k_no_vertex;
    int unshared_p = k_no_vertex;
    int unshared_q = k_no_vertex;
};

Contact find_contact(const Corners& p, const Corners& q) {
    // near[k][j]: P's corner k lies strictly closer than the tolerance to Q's
    // corner j. The distance is the same measured either way, so the nine
    // distances answer both P's and Q's partner questions.
    bool near[3][3];
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            near[k][j] = manhattan_distance(p.at[k], q.at[j]) < k_tolerance;
        }
    }
    Contact contact;
    // P's corners in the order a, b, c: the first two with a partner are the
    // ends of the common edge; one without is P's unshared corner.
    for (int k = 0; k < 3; ++k) {
        if (!(near[k][0] || near[k][1] || near[k][2])) {
            contact.unshared_p = k;
        } else if (contact.shared1 == k_no_vertex) {
            contact.shared1 = k;
        } else if (contact.shared2 == k_no_vertex) {
            contact.shared2 = k;
        }
    }
    // Q's unshared corner is the last one without a partner: when both of P's
    // shared corners lie near one corner of Q, two are unshared and the later
    // one counts.
    for (int j = 0; j < 3; ++j) {
        if (!(near[0][j] || near[1][j] || near[2][j])) {
            contact.unshared_q = j;
        }
    }
    return contact;
}

} // namespace

void refine_surface(WorkingSet& work, std::ostream& console) {
    console << "\nCreating Conditional Lines\n"
            << "...and condensing coplanar Triangles into Quads\n";

    const int count = work.facet_count;
    const std::size_t closing = static_cast<std::size_t>(count);

    // The strip is closed on itself: the last facet is paired with a copy of
    // facet 0 as the sweep made it, taken before any pair can turn facet 0
    // into a quad. With no facets this copies slot 0 onto itself.
    work.facets[closing].a = work.facets[0].a;
    work.facets[closing].b = work.facets[0].b;
    work.facets[closing].c = work.facets[0].c;
    work.kinds[closing] = FacetKind::triangle;

    // One flag per pair slot, every flag clear; lines are kept only where
    // recorded.
    work.cond_flags.assign(closing, 0);
    work.cond_lines.reset(closing);

    int cond_lines_created = 0;
    int quads_created = 0;

    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // Only triangles pair up: a quad has been handled, and an absorbed
        // facet may still start a pair (for a conditional line only).
        const FacetKind first_kind = work.kinds[at];
        if ((first_kind != FacetKind::triangle && first_kind != FacetKind::absorbed) ||
            work.kinds[at + 1] != FacetKind::triangle) {
            continue;
        }

        // Copies, so the merge below can rewrite facet i while reading P.
        const Corners p = corners_of(work.facets[at]);
        const Corners q = corners_of(work.facets[at + 1]);
        const Contact contact = find_contact(p, q);

        // Without a common edge there is nothing to record. A pair in which
        // either side has no corner off that edge (the same three points
        // twice) has no control point and no fourth quad corner: it is done
        // as well.
        if (contact.shared2 == k_no_vertex || contact.unshared_p == k_no_vertex ||
            contact.unshared_q == k_no_vertex) {
            continue;
        }
        const Point3& s1 = p.at[contact.shared1];
        const Point3& s2 = p.at[contact.shared2];
        const Point3& up = p.at[contact.unshared_p];
        const Point3& uq = q.at[contact.unshared_q];

        const double fold = fold_measure(p.at[0], p.at[1], p.at[2], q.at[0], q.at[1], q.at[2]);
        if (fold > k_fold_threshold) {
            // A fold carries a conditional line on P's copy of the common
            // edge, unless that edge is too short to draw. A folded pair is
            // never merged.
            if (manhattan_distance(s1, s2) > k_tolerance) {
                work.cond_flags[at] = 1;
                work.cond_lines.record(i, CondLine{s1, s2, up, uq});
                ++cond_lines_created;
            }
            continue;
        }

        // Flat, or a fold measure that is not a number: merge only a facet not
        // yet absorbed, never with the closing copy, and only into a convex
        // quadrilateral.
        if (first_kind == FacetKind::absorbed || i + 1 >= count ||
            is_convex_quad(s1, up, s2, uq) != 1) {
            continue;
        }

        // The quad keeps P's winding: it starts at the corner before P's
        // unshared one in P's cyclic order, which is s1 when (s1, up, s2)
        // turns the same way as P and s2 otherwise.
        const Point3 normal_p = cross(difference(p.at[1], p.at[0]), difference(p.at[2], p.at[0]));
        const Point3 normal_quad = cross(difference(up, s1), difference(s2, s1));
        Facet& quad = work.facets[at];
        if (dot(normal_p, normal_quad) > 0.0) {
            quad = Facet{s1, up, s2, uq};
        } else {
            quad = Facet{s2, up, s1, uq};
        }
        work.kinds[at] = FacetKind::quad;
        work.kinds[at + 1] = FacetKind::absorbed;
        ++quads_created;
    }

    console << cond_lines_created << " Conditional Line(s) created\n";
    console << 2 * quads_created << " Triangle(s) condensed into " << quads_created << " Quad(s)\n";
}

} // namespace spanrel
