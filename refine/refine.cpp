#include "refine/refine.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/parallel.h"
#include "refine/geometry.h"
#include "text/console_text.h"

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

/// What the geometry says of one pair of the strip as the sweep made it:
/// the corners of the contact (two bits each) and the outcome.
using PairGeometry = std::uint16_t;

constexpr PairGeometry k_pair_nothing = 0;         ///< no common edge or no unshared corner
constexpr PairGeometry k_pair_cond_line = 1u << 8; ///< folded, with an edge long enough to draw
constexpr PairGeometry k_pair_mergeable = 2u << 8; ///< flat (or NaN) and a convex quadrilateral
constexpr PairGeometry k_pair_outcome = 3u << 8;   ///< mask of the outcome
constexpr PairGeometry k_pair_s1_first = 1u << 10; ///< the quad starts at s1, else at s2

Contact contact_of(PairGeometry g) {
    Contact c;
    c.shared1 = g & 3;
    c.shared2 = (g >> 2) & 3;
    c.unshared_p = (g >> 4) & 3;
    c.unshared_q = (g >> 6) & 3;
    return c;
}

/// The tests of pair (i, i + 1) on facets that no pair has rewritten yet.
/// They depend on the two triangles alone: pair i only ever rewrites facet i,
/// after reading it, so every pair sees its two facets as the sweep left
/// them and the tests of all pairs can run before, and apart from, the walk
/// that applies them in order.
PairGeometry pair_geometry(const WorkingSet& work, std::size_t i, bool may_merge) {
    const Corners p = corners_of(work.facets[i]);
    const Corners q = corners_of(work.facets[i + 1]);
    const Contact contact = find_contact(p, q);

    // Without a common edge there is nothing to record. A pair in which
    // either side has no corner off that edge (the same three points twice)
    // has no control point and no fourth quad corner: it is done as well.
    if (contact.shared2 == k_no_vertex || contact.unshared_p == k_no_vertex ||
        contact.unshared_q == k_no_vertex) {
        return k_pair_nothing;
    }
    const PairGeometry corners = static_cast<PairGeometry>(
        contact.shared1 | contact.shared2 << 2 | contact.unshared_p << 4 | contact.unshared_q << 6);
    const Point3& s1 = p.at[contact.shared1];
    const Point3& s2 = p.at[contact.shared2];
    const Point3& up = p.at[contact.unshared_p];
    const Point3& uq = q.at[contact.unshared_q];

    const double fold = fold_measure(p.at[0], p.at[1], p.at[2], q.at[0], q.at[1], q.at[2]);
    if (fold > k_fold_threshold) {
        // A fold carries a conditional line on P's copy of the common edge,
        // unless that edge is too short to draw. A folded pair is never merged.
        return manhattan_distance(s1, s2) > k_tolerance
                   ? static_cast<PairGeometry>(corners | k_pair_cond_line)
                   : k_pair_nothing;
    }

    // Flat, or a fold measure that is not a number: never merged with the
    // closing copy, and only into a convex quadrilateral.
    if (!may_merge || is_convex_quad(s1, up, s2, uq) != 1) {
        return k_pair_nothing;
    }
    // The quad keeps P's winding: it starts at the corner before P's
    // unshared one in P's cyclic order, which is s1 when (s1, up, s2) turns
    // the same way as P and s2 otherwise.
    const Point3 normal_p = cross(difference(p.at[1], p.at[0]), difference(p.at[2], p.at[0]));
    const Point3 normal_quad = cross(difference(up, s1), difference(s2, s1));
    const PairGeometry start = dot(normal_p, normal_quad) > 0.0 ? k_pair_s1_first : 0;
    return static_cast<PairGeometry>(corners | k_pair_mergeable | start);
}

/// Only triangles pair up, and an absorbed facet only as the first of a
/// pair. Merges turn triangles into absorbed facets only, so a pair that
/// passes this on the kinds of the walk passes it on the sweep's kinds too.
bool pairs_up(FacetKind first, FacetKind second) {
    return (first == FacetKind::triangle || first == FacetKind::absorbed) &&
           second == FacetKind::triangle;
}

/// The geometry of pairs first .. last-1.
void measure_pairs(const WorkingSet& work, std::size_t first, std::size_t last,
                   std::vector<PairGeometry>& geometry) {
    const std::size_t count = static_cast<std::size_t>(work.facet_count);
    for (std::size_t i = first; i < last; ++i) {
        geometry[i] = pairs_up(work.kinds[i], work.kinds[i + 1])
                          ? pair_geometry(work, i, i + 1 < count)
                          : k_pair_nothing;
    }
}

/// The geometry of every pair, on up to `thread_count` threads, each taking
/// one stretch of the strip.
void measure_all_pairs(const WorkingSet& work, int thread_count,
                       std::vector<PairGeometry>& geometry) {
    // Below this many pairs one thread measures them all.
    constexpr std::size_t k_parallel_min_pairs = 32768;
    const std::size_t count = geometry.size();
    run_parallel(count, count >= k_parallel_min_pairs ? thread_count : 1,
                 [&work, &geometry](std::size_t first, std::size_t last) {
                     measure_pairs(work, first, last, geometry);
                 });
}

} // namespace

void refine_surface(WorkingSet& work, std::ostream& console) {
    refine_surface(work, console, machine_thread_count());
}

void refine_surface(WorkingSet& work, std::ostream& console, int thread_count) {
    write_console_text(console, refine_texts::heading);
    console << std::flush;

    const int count = work.facet_count;
    const std::size_t closing = static_cast<std::size_t>(count);

    // The strip is closed on itself: the last facet is paired with a copy of
    // facet 0 as the sweep made it, taken before any pair can turn facet 0
    // into a quad. With no facets this copies slot 0 onto itself.
    work.facets[closing].a = work.facets[0].a;
    work.facets[closing].b = work.facets[0].b;
    work.facets[closing].c = work.facets[0].c;
    work.kinds[closing] = FacetKind::triangle;

    // No pair slot has a conditional line yet; lines are kept only where
    // recorded.
    work.cond_lines.reset(closing);

    // The tests of every pair, then the walk that applies them in strip
    // order, where each merge blocks the next pair from merging.
    std::vector<PairGeometry> geometry(closing);
    measure_all_pairs(work, thread_count, geometry);

    int cond_lines_created = 0;
    int quads_created = 0;

    for (int i = 0; i < count; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // Only triangles pair up: a quad has been handled, and an absorbed
        // facet may still start a pair (for a conditional line only).
        const FacetKind first_kind = work.kinds[at];
        if (!pairs_up(first_kind, work.kinds[at + 1])) {
            continue;
        }
        const PairGeometry g = geometry[at];
        const PairGeometry outcome = g & k_pair_outcome;
        if (outcome == k_pair_nothing) {
            continue;
        }
        // Facets i and i + 1 are still as the sweep made them: only this
        // pair may rewrite facet i.
        const Corners p = corners_of(work.facets[at]);
        const Corners q = corners_of(work.facets[at + 1]);
        const Contact contact = contact_of(g);
        const Point3& s1 = p.at[contact.shared1];
        const Point3& s2 = p.at[contact.shared2];
        const Point3& up = p.at[contact.unshared_p];
        const Point3& uq = q.at[contact.unshared_q];

        if (outcome == k_pair_cond_line) {
            work.cond_lines.record(i, CondLine{s1, s2, up, uq});
            ++cond_lines_created;
            continue;
        }
        // A mergeable pair: merge only a facet not yet absorbed.
        if (first_kind == FacetKind::absorbed) {
            continue;
        }
        work.facets[at] =
            (g & k_pair_s1_first) != 0 ? Facet{s1, up, s2, uq} : Facet{s2, up, s1, uq};
        work.kinds[at] = FacetKind::quad;
        work.kinds[at + 1] = FacetKind::absorbed;
        ++quads_created;
    }

    write_console_text(console, refine_texts::lines_created, {cond_lines_created});
    write_console_text(console, refine_texts::condensed, {2LL * quads_created, quads_created});
}

} // namespace spanrel
