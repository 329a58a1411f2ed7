#include "sweep/sweep.h"

#include <cmath>
#include <cstddef>
#include <ostream>
#include <vector>

namespace spanrel {
namespace {

/// What the previous step did, which decides how the next step chooses.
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

} // namespace

void sweep_triangles(const RunOptions& options, WorkingSet& work, std::ostream& console) {
    console << "\nCreating Triangles\n" << std::flush;

    const Polyline& line1 = work.line1;
    const Polyline& line2 = work.line2;
    const int n1 = line1.count;
    const int n2 = line2.count;

    // Every step forms one triangle, so n1 + n2 slots hold every kept one; the
    // extra slot is where refinement puts its copy of facet 0. Sized once,
    // before the loop, so the loop itself never allocates.
    const std::size_t slots = static_cast<std::size_t>(n1) + static_cast<std::size_t>(n2) + 1;
    work.facets.assign(slots, Facet{});
    work.kinds.assign(slots, FacetKind::suppressed);

    int i1 = 0;
    int i2 = 0;
    int kept = 0;
    int suppressed = 0;
    SweepState state = SweepState::line1_moved;

    // Each step moves exactly one line on by one point, so the loop runs
    // n1 + n2 times and ends with both indices at their counts.
    while (i1 < n1 || i2 < n2) {
        const Point3& a = line1.records[static_cast<std::size_t>(i1)].start;
        const Point3& b = line2.records[static_cast<std::size_t>(i2)].start;

        Side side;
        if (state == SweepState::force_line2 || state == SweepState::force_line1) {
            // After a suppressed triangle the other line moves, unless it has
            // no points left; then the same line moves again.
            side = state == SweepState::force_line2 ? Side::line2 : Side::line1;
            if (side == Side::line2 && i2 == n2) {
                side = Side::line1;
            } else if (side == Side::line1 && i1 == n1) {
                side = Side::line2;
            }
        } else if (options.sequential_sweep != 0) {
            // Only this choice reads the progress ratios, so they are formed
            // here rather than at every step; the result is the same.
            side = sequential_choice(i1, n1, i2, n2, options.bias);
            // Kept only as a guard on the indices: the ratio of an exhausted
            // line is above 1 for any count the line input produces.
            if (side == Side::line1 && i1 == n1) {
                side = Side::line2;
            } else if (side == Side::line2 && i2 == n2) {
                side = Side::line1;
            }
        } else if (i1 == n1) {
            side = Side::line2;
        } else if (i2 == n2) {
            side = Side::line1;
        } else {
            // Shorter diagonal: each candidate triangle adds the diagonal from
            // the other line's current point to the point reached; a tie
            // moves line 2.
            const double diagonal1 =
                manhattan_distance(b, line1.records[static_cast<std::size_t>(i1) + 1].start);
            const double diagonal2 =
                manhattan_distance(a, line2.records[static_cast<std::size_t>(i2) + 1].start);
            side = diagonal2 <= diagonal1 ? Side::line2 : Side::line1;
        }

        // Advance: c is the point just reached. a stays on line 1 and b on
        // line 2 whichever line moved, so the whole strip has one winding.
        Point3 c;
        if (side == Side::line1) {
            ++i1;
            c = line1.records[static_cast<std::size_t>(i1)].start;
            state = SweepState::line1_moved;
        } else {
            ++i2;
            c = line2.records[static_cast<std::size_t>(i2)].start;
            state = SweepState::line2_moved;
        }

        Facet& slot = work.facets[static_cast<std::size_t>(kept)];
        slot.a = a;
        slot.b = b;
        slot.c = c;

        // Two corners closer than the tolerance make the triangle degenerate;
        // exactly the tolerance apart is still a triangle.
        const bool degenerate = manhattan_distance(a, b) < k_tolerance ||
                                manhattan_distance(b, c) < k_tolerance ||
                                manhattan_distance(a, c) < k_tolerance;
        if (degenerate) {
            // The slot is reused by the next step, so kept facets stay
            // contiguous; its kind says it holds no facet.
            state = state == SweepState::line1_moved ? SweepState::force_line2
                                                     : SweepState::force_line1;
            ++suppressed;
            work.kinds[static_cast<std::size_t>(kept)] = FacetKind::suppressed;
        } else {
            work.kinds[static_cast<std::size_t>(kept)] = FacetKind::triangle;
            ++kept;
        }
    }

    work.facet_count = kept;

    // The facets now hold every point the later phases read: the records of
    // both lines, a third of the run's memory on a long strip, go back
    // before refinement takes room for its conditional lines. The counts stay.
    std::vector<Segment>().swap(work.line1.records);
    std::vector<Segment>().swap(work.line2.records);

    console << kept << " Triangle(s) created\n";
    console << "(" << suppressed << " degenerated suppressed)\n";
}

} // namespace spanrel
