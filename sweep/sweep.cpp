#include "sweep/sweep.h"

#include <cmath>
#include <cstddef>
#include <ostream>
#include <vector>

#include "platform/large_pages.h"
#include "text/console_text.h"

namespace spanrel {
namespace {

/// What the previous step did, which decides how the next step chooses. The
/// numbers are those the sweep's states are known by in its description.
enum class SweepState : int {
    line1_moved = 1, ///< line 1 moved last and its triangle was kept: choose by strategy
    line2_moved = 2, ///< line 2 moved last and its triangle was kept: choose by strategy
    force_line2 = 3, ///< a line-1 advance gave a suppressed triangle: line 2 moves next
    force_line1 = 4, ///< a line-2 advance gave a suppressed triangle: line 1 moves next
};

/// Which line moves on in one step.
enum class Side { line1, line2 };

/// Progress of a line once it has moved on by one more point, as a single
/// precision value: the division is done in double and the quotient rounded to
/// float, which is what the sequential comparison is made on.
float progress_ratio(int index, int count) {
    return static_cast<float>(static_cast<double>(index + 1) / count);
}

/// The sequential sweep's choice. The bias bends exactly one of the two
/// ratios, holding it back below 1 (line 1's for a positive bias, line 2's
/// otherwise; bias 0 leaves line 2's unchanged). The float ratio enters as
/// both base and addend, the arithmetic is double, and the result is a float
/// again, so the comparison is between the same floats on every platform.
Side sequential_choice(int i1, int n1, int i2, int n2, double bias) {
    float r1 = progress_ratio(i1, n1);
    float r2 = progress_ratio(i2, n2);
    if (bias > 0.0) {
        const double t = bias + 1.0;
        const double r = static_cast<double>(r1);
        r1 = static_cast<float>((std::pow(r, t) * t + r) / (bias + 2.0));
    } else {
        const double t = 1.0 - bias;
        const double r = static_cast<double>(r2);
        r2 = static_cast<float>((std::pow(r, t) * t + r) / (2.0 - bias));
    }
    // Equal ratios move line 2. A line with no points left has a ratio above
    // 1 against at most 1 on the other line, so it is never chosen here.
    return r1 < r2 ? Side::line1 : Side::line2;
}

/// Point k of a polyline, k = 0 .. count.
const Point3& point_of(const Polyline& line, int k) {
    return line.points[static_cast<std::size_t>(k)];
}

/// Where the sweep stands: the current point of each line, as an index, and
/// what the last step did.
struct SweepPosition {
    int i1 = 0;
    int i2 = 0;
    SweepState state = SweepState::line1_moved;
};

/// Which line moves on from `at`, one of them having a point left.
Side choose_side(const RunOptions& options, const Polyline& line1, const Polyline& line2,
                 const SweepPosition& at) {
    const int n1 = line1.count;
    const int n2 = line2.count;
    if (at.state == SweepState::force_line2 || at.state == SweepState::force_line1) {
        // After a suppressed triangle the other line moves, unless it has no
        // points left; then the same line moves again.
        if (at.state == SweepState::force_line2) {
            return at.i2 == n2 ? Side::line1 : Side::line2;
        }
        return at.i1 == n1 ? Side::line2 : Side::line1;
    }
    if (options.sequential_sweep != 0) {
        // Only this choice reads the progress ratios, so they are formed here
        // rather than at every step. It never picks an exhausted line: that
        // line's ratio, above 1 for every count up to k_max_sub_segments,
        // stays above 1 under the bias, against at most 1 on the other line.
        return sequential_choice(at.i1, n1, at.i2, n2, options.bias);
    }
    if (at.i1 == n1) {
        return Side::line2;
    }
    if (at.i2 == n2) {
        return Side::line1;
    }
    // Shorter diagonal: each candidate triangle adds the diagonal from the
    // other line's current point to the point reached; a tie moves line 2.
    const double diagonal1 = manhattan_distance(point_of(line2, at.i2), point_of(line1, at.i1 + 1));
    const double diagonal2 = manhattan_distance(point_of(line1, at.i1), point_of(line2, at.i2 + 1));
    return diagonal2 <= diagonal1 ? Side::line2 : Side::line1;
}

/// Two corners closer than the tolerance make a triangle degenerate; exactly
/// the tolerance apart is still a triangle.
bool is_degenerate(const Point3& a, const Point3& b, const Point3& c) {
    return manhattan_distance(a, b) < k_tolerance || manhattan_distance(b, c) < k_tolerance ||
           manhattan_distance(a, c) < k_tolerance;
}

/// Puts triangle (a, b, c) of kind `kind` in slot `slot`: the slot after the
/// last one written so far, or that last one again when it held a
/// suppressed triangle. Each slot's memory is written once as it is first
/// reached, rather than cleared first and written again.
void put_facet(WorkingSet& work, std::size_t slot, const Point3& a, const Point3& b,
               const Point3& c, FacetKind kind) {
    if (slot == work.facets.size()) {
        work.facets.push_back(Facet{a, b, c, Point3{}});
        work.kinds.push_back(kind);
    } else {
        work.facets[slot] = Facet{a, b, c, Point3{}};
        work.kinds[slot] = kind;
    }
}

} // namespace

void sweep_triangles(const RunOptions& options, WorkingSet& work, std::ostream& console) {
    write_console_text(console, sweep_texts::heading);
    console << std::flush;

    const Polyline& line1 = work.line1;
    const Polyline& line2 = work.line2;
    const int n1 = line1.count;
    const int n2 = line2.count;

    // Every step forms one triangle, so n1 + n2 slots hold every kept one; the
    // extra slot is where refinement puts its copy of facet 0. Room for all of
    // them is taken once, before the loop, so the loop itself never moves them.
    const std::size_t slots = static_cast<std::size_t>(n1) + static_cast<std::size_t>(n2) + 1;
    work.facets.clear();
    work.kinds.clear();
    work.facets.reserve(slots);
    work.kinds.reserve(slots);
    advise_large_pages(work.facets.data(), slots * sizeof(Facet));
    advise_large_pages(work.kinds.data(), slots * sizeof(FacetKind));

    SweepPosition at;
    int kept = 0;
    int suppressed = 0;
    // Each step moves exactly one line on by one point, so the loop runs
    // n1 + n2 times and ends with both indices at their counts.
    while (at.i1 < n1 || at.i2 < n2) {
        // a stays on line 1 and b on line 2 whichever line moves, so the whole
        // strip has one winding; c is the point reached.
        const Point3& a = point_of(line1, at.i1);
        const Point3& b = point_of(line2, at.i2);
        const Side side = choose_side(options, line1, line2, at);
        const bool moved1 = side == Side::line1;
        const Point3& c = moved1 ? point_of(line1, ++at.i1) : point_of(line2, ++at.i2);

        const std::size_t slot = static_cast<std::size_t>(kept);
        if (is_degenerate(a, b, c)) {
            // The slot is reused by the next step, so kept facets stay
            // contiguous; its kind says it holds no facet.
            put_facet(work, slot, a, b, c, FacetKind::suppressed);
            at.state = moved1 ? SweepState::force_line2 : SweepState::force_line1;
            ++suppressed;
        } else {
            put_facet(work, slot, a, b, c, FacetKind::triangle);
            at.state = moved1 ? SweepState::line1_moved : SweepState::line2_moved;
            ++kept;
        }
    }
    work.facet_count = kept;
    // The slots no step reached, the one for refinement's copy among them.
    work.facets.resize(slots, Facet{});
    work.kinds.resize(slots, FacetKind::suppressed);

    // The facets now hold every point the later phases read: the points of
    // both lines go back before refinement takes room for its conditional
    // lines. The counts stay.
    std::vector<Point3>().swap(work.line1.points);
    std::vector<Point3>().swap(work.line2.points);

    write_console_text(console, sweep_texts::created, {kept});
    write_console_text(console, sweep_texts::suppressed, {suppressed});
}

} // namespace spanrel
