#include "lines/end_links.h"

#include <cstddef>

namespace spanrel {

namespace {

struct NearestEnd {
    double distance;
    EndLink link;
};

/// The end of a segment other than `own` that lies nearest to `p`, searched
/// exhaustively in scan order. Only a strictly smaller distance replaces the
/// best, so of equal candidates the first wins: the lower segment, and its
/// start before its end. An exact zero cannot be beaten and ends the search.
NearestEnd nearest_end(const std::vector<Segment>& raw_segments, std::size_t own, const Point3& p) {
    NearestEnd best{k_far_distance, {k_end_free, 0}};
    const std::size_t count = raw_segments.size();
    for (std::size_t j = 0; j < count; ++j) {
        if (j == own) {
            continue;
        }
        for (int f = 0; f < 2; ++f) {
            const double d = manhattan_distance(p, end_point(raw_segments[j], f));
            if (d < best.distance) {
                best = {d, {static_cast<int>(j), f}};
            }
            if (d == 0.0) {
                return best;
            }
        }
    }
    return best;
}

} // namespace

void link_ends(const std::vector<Segment>& raw_segments, std::vector<EndLink>& end_links) {
    const std::size_t count = raw_segments.size();
    bool all_linked = true;

    // Each end writes its own entry only; whether the partner links back is
    // decided by the partner's own search.
    for (std::size_t i = 0; i < count; ++i) {
        for (int e = 0; e < 2; ++e) {
            const NearestEnd nearest = nearest_end(raw_segments, i, end_point(raw_segments[i], e));
            EndLink& link = end_links[2 * i + static_cast<std::size_t>(e)];
            // "At most" the tolerance: a distance of exactly 0.1 keeps its link.
            if (nearest.distance <= k_tolerance) {
                link = nearest.link;
            } else {
                link.partner_segment = k_end_free;
                all_linked = false;
            }
        }
    }

    // Closed loops only: no end would begin a walk. Open the loop through
    // segment 0's start, freeing the end it linked to whatever that end's
    // own link is, so the walk starts at segment 0 in its own direction.
    if (all_linked && count > 0) {
        const EndLink first = end_links[0];
        end_links[2 * static_cast<std::size_t>(first.partner_segment) +
                  static_cast<std::size_t>(first.partner_end)]
            .partner_segment = k_end_free;
        end_links[0].partner_segment = k_end_free;
    }
}

} // namespace spanrel
