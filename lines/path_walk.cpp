#include "lines/path_walk.h"

#include <cmath>
#include <cstddef>

#include "platform/large_pages.h"

namespace spanrel {

namespace {

/// One raw segment of the walk, in walk order.
struct WalkStep {
    int segment;
    int entry_end;    ///< 0: entered at its start, appended start to end; 1: the reverse
    int sub_segments; ///< c, from its length
    double length;    ///< Euclidean, as appended
};

bool is_walked(const std::vector<EndLink>& end_links, int segment) {
    return end_links[2 * static_cast<std::size_t>(segment)].partner_segment == k_end_walked;
}

/// Follows the links from every free end in scan order and lists the
/// segments the walk passes, marking both ends of each walked. Returns the
/// number of paths begun.
int plan_walk(std::vector<EndLink>& end_links, std::vector<WalkStep>& steps) {
    const int count = static_cast<int>(end_links.size() / 2);
    int paths = 0;
    for (int i = 0; i < count; ++i) {
        for (int e = 0; e < 2; ++e) {
            // A free end begins a path; linked ends are reached through their
            // partner, and walked ones are done.
            if (end_links[2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(e)]
                    .partner_segment != k_end_free) {
                continue;
            }
            ++paths;
            int segment = i;
            int entry = e;
            for (;;) {
                steps.push_back({segment, entry, 0, 0.0});
                // The exit end's link is read before the marks overwrite it.
                const std::size_t first = 2 * static_cast<std::size_t>(segment);
                const EndLink exit = end_links[first + static_cast<std::size_t>(1 - entry)];
                end_links[first].partner_segment = k_end_walked;
                end_links[first + 1].partner_segment = k_end_walked;
                // Where links are not mutual (three ends on one point), the
                // next segment may have been walked already: the path ends
                // here rather than appending it again.
                if (exit.partner_segment < 0 || is_walked(end_links, exit.partner_segment)) {
                    break;
                }
                segment = exit.partner_segment;
                entry = exit.partner_end;
            }
        }
    }
    return paths;
}

/// Writes the points of the c sub-segments from a to b, which are
/// sub-segments first .. first + c - 1 of the walk, into `points` (n + 1 of
/// them for n sub-segments). The step is the difference times the
/// reciprocal of c, not the difference over c, and each point is formed in
/// the same order of operations, so the bits of every point are fixed:
/// start k = k * step + a, end k = start k + step.
void subdivide(const Point3& a, const Point3& b, int c, std::size_t first, bool reversed,
               std::vector<Point3>& points) {
    const std::size_t n = points.size() - 1;
    const double r = 1.0 / static_cast<double>(c);
    const Point3 step{(b.x - a.x) * r, (b.y - a.y) * r, (b.z - a.z) * r};
    for (int k = 0; k < c; ++k) {
        const double kd = static_cast<double>(k);
        const Point3 start{kd * step.x + a.x, kd * step.y + a.y, kd * step.z + a.z};
        const Point3 end{start.x + step.x, start.y + step.y, start.z + step.z};
        const std::size_t record = first + static_cast<std::size_t>(k);
        // Each point is the start of one sub-segment, except the closing one:
        // the end of the walk's last sub-segment, or, reversed, the start of
        // its first.
        if (!reversed) {
            points[record] = start;
            if (record + 1 == n) {
                points[n] = end;
            }
        } else {
            points[n - 1 - record] = end;
            if (record == 0) {
                points[n] = start;
            }
        }
    }
}

} // namespace

/// c for a segment of `length`: the whole part of length / L + 1.0, or 0 when
/// it is above `room`. The double is compared before any conversion, since
/// it can be huge or infinite for a tiny L; it is NaN only for an infinite
/// length with an infinite L, which is taken as one sub-segment (the phase
/// then reports the segment as too long to measure).
int sub_segment_count(double length, double split_length, int room) {
    const double pieces = length / split_length + 1.0;
    if (std::isnan(pieces)) {
        return room >= 1 ? 1 : 0;
    }
    if (!(pieces < static_cast<double>(room) + 1.0)) {
        return 0;
    }
    return static_cast<int>(pieces);
}

WalkResult walk_paths(const std::vector<Segment>& raw_segments, std::vector<EndLink>& end_links,
                      double split_length, bool reversed, Polyline& line) {
    WalkResult result;
    const int count = static_cast<int>(raw_segments.size());

    // First the order of the walk alone, so that the size of the polyline is
    // known and checked before any room is taken for it.
    std::vector<WalkStep> steps;
    steps.reserve(raw_segments.size());
    result.paths = plan_walk(end_links, steps);
    result.left_out = count - static_cast<int>(steps.size());

    // Every length first: a segment too long to measure is reported whatever
    // the split length, so it goes before the counts, which depend on it.
    for (WalkStep& step : steps) {
        const Segment& segment = raw_segments[static_cast<std::size_t>(step.segment)];
        step.length = euclidean_distance(end_point(segment, step.entry_end),
                                         end_point(segment, 1 - step.entry_end));
        if (!std::isfinite(step.length)) {
            result.measurable = false;
        }
    }

    int total = 0;
    for (WalkStep& step : steps) {
        step.sub_segments =
            sub_segment_count(step.length, split_length, k_max_sub_segments - total);
        if (step.sub_segments == 0) {
            result.fits = false;
            return result;
        }
        total += step.sub_segments;
    }

    // One more point than sub-segments: the closing point.
    const std::size_t points = static_cast<std::size_t>(total) + 1;
    line.points.reserve(points);
    advise_large_pages(line.points.data(), points * sizeof(Point3));
    line.points.assign(points, Point3{});
    int n = 0;
    for (const WalkStep& step : steps) {
        const Segment& segment = raw_segments[static_cast<std::size_t>(step.segment)];
        subdivide(end_point(segment, step.entry_end), end_point(segment, 1 - step.entry_end),
                  step.sub_segments, static_cast<std::size_t>(n), reversed, line.points);
        n += step.sub_segments;
    }
    line.count = n;
    result.sub_segments = n;
    return result;
}

} // namespace spanrel
