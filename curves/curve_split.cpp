#include "curves/curve_split.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <numeric>

#include "curves/edge_length.h"
#include "curves/end_grid.h"
#include "curves/union_find.h"
#include "refine/geometry.h"

namespace spanrel {

namespace {

/// Where the ends of a chain's edges meet: end 2i + e is end e of local edge i.
struct Meetings {
    std::vector<int> node_of_end;  ///< the meeting point of each end
    std::vector<int> ends_at_node; ///< how many ends meet at each point
    std::vector<int> other_end;    ///< at a point of two ends: the other one
    std::vector<char> cut;         ///< a curve ends at the point
};

/// How far a cosine must lie from the corner's for the arc cosine to be left
/// out: the turn's slope against its cosine is at least 180 / pi degrees,
/// so the turn then lies some 1e-5 degrees or more from the corner, far
/// beyond the few units of rounding in either.
constexpr double k_cosine_margin = 1e-7;

/// The cosine of `corner_degrees` for sharper_than, or not a number (the
/// arc cosine always taken) outside 1 to 179 degrees.
double corner_cosine(double corner_degrees) {
    if (!(corner_degrees >= 1.0 && corner_degrees <= 179.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return std::cos(corner_degrees * std::numbers::pi / 180.0);
}

/// The plain length of `v`, as the corner test measures travel.
double travel_length(const Point3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

/// Whether the turn, in degrees, from travel `in` to travel `out` (0 when
/// either has no length), of travel_length `in_length` and `out_length`, is
/// more than `corner_degrees`. A cosine well away from the corner's
/// (`cosine_of_corner`) decides it as the arc cosine would.
bool sharper_than(const Point3& in, double in_length, const Point3& out, double out_length,
                  double corner_degrees, double cosine_of_corner) {
    const double lengths = in_length * out_length;
    if (!(lengths > 0.0)) {
        return 0.0 > corner_degrees;
    }
    const double cosine = (in.x * out.x + in.y * out.y + in.z * out.z) / lengths;
    if (cosine > cosine_of_corner + k_cosine_margin) {
        return false;
    }
    if (cosine < cosine_of_corner - k_cosine_margin) {
        return true;
    }
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi > corner_degrees;
}

/// `local_of_edge` gives each edge of the chain its index in `members` and
/// every other edge -1.
Meetings find_meetings(const std::vector<int>& members, const std::vector<SourceEdge>& edges,
                       const EndGrid& grid, const std::vector<int>& local_of_edge,
                       double corner_degrees) {
    const std::size_t ends = 2 * members.size();
    std::vector<int> parent(ends);
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t q = 0; q < ends; ++q) {
        // The ends of the chain's own edges alone meet here.
        const std::size_t global = 2 * static_cast<std::size_t>(members[q / 2]) + q % 2;
        grid.near_end(edges, global, [&](std::size_t end) {
            const int local = local_of_edge[end / 2];
            if (local < 0) {
                return;
            }
            const int a = find_root(parent, static_cast<int>(q));
            const int b = find_root(parent, 2 * local + static_cast<int>(end % 2));
            if (a != b) {
                parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
            }
        });
    }
    Meetings m;
    m.node_of_end.resize(ends);
    m.ends_at_node.assign(ends, 0);
    m.other_end.assign(ends, -1);
    std::vector<int> first_end(ends, -1);
    for (std::size_t q = 0; q < ends; ++q) {
        const int node = find_root(parent, static_cast<int>(q));
        m.node_of_end[q] = node;
        ++m.ends_at_node[static_cast<std::size_t>(node)];
        int& first = first_end[static_cast<std::size_t>(node)];
        if (first < 0) {
            first = static_cast<int>(q);
        } else {
            m.other_end[q] = first;
            m.other_end[static_cast<std::size_t>(first)] = static_cast<int>(q);
        }
    }
    m.cut.assign(ends, 1);
    const double cosine_of_corner = corner_cosine(corner_degrees);
    for (std::size_t q = 0; q < ends; ++q) {
        const int node = m.node_of_end[q];
        if (m.ends_at_node[static_cast<std::size_t>(node)] != 2 ||
            static_cast<std::size_t>(first_end[static_cast<std::size_t>(node)]) != q) {
            continue;
        }
        const std::size_t r = static_cast<std::size_t>(m.other_end[q]);
        if (q / 2 == r / 2) {
            continue; // one edge's two ends: a loop of one line, cut
        }
        // Travel arrives along edge q/2 at end q and leaves along r/2 from end r.
        const SourceEdge& in = edges[static_cast<std::size_t>(members[q / 2])];
        const SourceEdge& out = edges[static_cast<std::size_t>(members[r / 2])];
        const Point3 arrive = q % 2 == 1 ? difference(in.b, in.a) : difference(in.a, in.b);
        const Point3 leave = r % 2 == 0 ? difference(out.b, out.a) : difference(out.a, out.b);
        m.cut[static_cast<std::size_t>(node)] =
            sharper_than(arrive, travel_length(arrive), leave, travel_length(leave), corner_degrees,
                         cosine_of_corner)
                ? 1
                : 0;
    }
    return m;
}

/// Whether a chain walked as one path with nothing left out is one curve,
/// told from its walk: when each end of its edges lies within the tolerance
/// of at most one end, of another edge, its ends meet in twos, at the joints
/// of the walk and, closed, where it closes; then it is one curve when no
/// joint is cut, or one only of a closed chain. False when that is not so,
/// or the ends meet otherwise.
bool walk_is_one_curve(const EdgeChain& chain, const std::vector<SourceEdge>& edges,
                       double corner_degrees) {
    if (!chain.ends_meet_in_twos) {
        return false;
    }
    const double cosine_of_corner = corner_cosine(corner_degrees);
    const std::size_t count = chain.steps.size();
    const std::size_t joints = chain.closed ? count : count - 1;
    const std::size_t cuts_allowed = chain.closed ? 1 : 0;
    // Travel along each step, from the end it is entered by: it arrives at
    // one joint and leaves the joint before, as find_meetings forms the two
    // (which end comes first does not change the turn's bits).
    const auto travel = [&edges](const ChainStep& step) {
        const SourceEdge& edge = edges[static_cast<std::size_t>(step.edge)];
        return step.reversed ? difference(edge.a, edge.b) : difference(edge.b, edge.a);
    };
    Point3 arrive = travel(chain.steps[0]);
    double arrive_length = travel_length(arrive);
    std::size_t cuts = 0;
    for (std::size_t k = 0; k < joints; ++k) {
        const Point3 leave = travel(chain.steps[(k + 1) % count]);
        const double leave_length = travel_length(leave);
        if (sharper_than(arrive, arrive_length, leave, leave_length, corner_degrees,
                         cosine_of_corner) &&
            ++cuts > cuts_allowed) {
            return false;
        }
        arrive = leave;
        arrive_length = leave_length;
    }
    return true;
}

} // namespace

Point3 steps_first_point(const std::vector<ChainStep>& steps,
                         const std::vector<SourceEdge>& edges) {
    const ChainStep& step = steps.front();
    const SourceEdge& edge = edges[static_cast<std::size_t>(step.edge)];
    return step.reversed ? edge.b : edge.a;
}

Point3 steps_last_point(const std::vector<ChainStep>& steps, const std::vector<SourceEdge>& edges) {
    const ChainStep& step = steps.back();
    const SourceEdge& edge = edges[static_cast<std::size_t>(step.edge)];
    return step.reversed ? edge.a : edge.b;
}

ChainSplitter::ChainSplitter(const std::vector<SourceEdge>& edges, const EndGrid& grid)
    : edges_(edges), grid_(grid) {}

std::vector<ChainCurve> split_chain(const EdgeChain& chain, const std::vector<SourceEdge>& edges,
                                    double corner_degrees) {
    const EndGrid grid(edges);
    ChainSplitter splitter(edges, grid);
    return splitter.split(chain, corner_degrees);
}

std::vector<ChainCurve> ChainSplitter::split(const EdgeChain& chain, double corner_degrees) {
    const std::vector<SourceEdge>& edges = edges_;
    if (chain.paths == 1 && chain.left_out == 0 && !chain.steps.empty() &&
        walk_is_one_curve(chain, edges, corner_degrees)) {
        std::vector<ChainCurve> curves(1);
        curves[0].steps = chain.steps;
        curves[0].closed = chain.closed;
        curves[0].length = chain.length;
        return curves;
    }
    std::vector<int> members;
    members.reserve(chain.steps.size() + chain.unwalked.size());
    for (const ChainStep& step : chain.steps) {
        members.push_back(step.edge);
    }
    members.insert(members.end(), chain.unwalked.begin(), chain.unwalked.end());
    // A chain walked from its first edge in file order is mostly in order.
    if (!std::is_sorted(members.begin(), members.end())) {
        std::sort(members.begin(), members.end());
    }
    if (local_of_edge_.empty()) {
        local_of_edge_.assign(edges.size(), -1);
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
        local_of_edge_[static_cast<std::size_t>(members[k])] = static_cast<int>(k);
    }
    const Meetings m = find_meetings(members, edges, grid_, local_of_edge_, corner_degrees);
    for (const int member : members) {
        local_of_edge_[static_cast<std::size_t>(member)] = -1;
    }
    const auto cut_at = [&m](std::size_t end) {
        return m.cut[static_cast<std::size_t>(m.node_of_end[end])] != 0;
    };

    std::vector<char> walked(members.size(), 0);
    std::vector<ChainCurve> curves;
    std::vector<std::size_t> ahead; // local edges, with the end they are entered by
    std::vector<int> ahead_end;
    std::vector<std::size_t> behind;
    std::vector<int> behind_end; // the end each is left by, towards the seed
    for (std::size_t seed = 0; seed < members.size(); ++seed) {
        if (walked[seed] != 0) {
            continue;
        }
        walked[seed] = 1;
        // Forward from the seed's end point.
        ahead.clear();
        ahead_end.clear();
        bool around = false;
        std::size_t at = 2 * seed + 1;
        while (!cut_at(at)) {
            const std::size_t next = static_cast<std::size_t>(m.other_end[at]);
            if (next / 2 == seed || walked[next / 2] != 0) {
                around = next / 2 == seed;
                break;
            }
            walked[next / 2] = 1;
            ahead.push_back(next / 2);
            ahead_end.push_back(static_cast<int>(next % 2));
            at = next ^ 1U;
        }
        // Back from the seed's start point, unless the walk came round.
        behind.clear();
        behind_end.clear();
        at = 2 * seed;
        while (!around && !cut_at(at)) {
            const std::size_t next = static_cast<std::size_t>(m.other_end[at]);
            if (walked[next / 2] != 0) {
                break;
            }
            walked[next / 2] = 1;
            behind.push_back(next / 2);
            behind_end.push_back(static_cast<int>(next % 2));
            at = next ^ 1U;
        }
        if (seed == 0 && behind.size() + 1 + ahead.size() == members.size() && chain.paths == 1 &&
            chain.left_out == 0) {
            // One curve, the whole chain: the chain's own walk.
            ChainCurve whole;
            whole.steps = chain.steps;
            whole.closed = chain.closed;
            whole.length = chain.length;
            curves.push_back(std::move(whole));
            return curves;
        }
        ChainCurve curve;
        curve.steps.reserve(behind.size() + 1 + ahead.size());
        for (std::size_t k = behind.size(); k-- > 0;) {
            // Left by end 1 means walked forward.
            curve.steps.push_back(ChainStep{members[behind[k]], behind_end[k] == 0});
        }
        curve.steps.push_back(ChainStep{members[seed], false});
        for (std::size_t k = 0; k < ahead.size(); ++k) {
            // Entered by end 0 means walked forward.
            curve.steps.push_back(ChainStep{members[ahead[k]], ahead_end[k] == 1});
        }
        for (const ChainStep& step : curve.steps) {
            const SourceEdge& edge = edges[static_cast<std::size_t>(step.edge)];
            curve.length += edge_length(edge.a, edge.b);
        }
        curve.closed = curve.steps.size() >= 2 &&
                       manhattan_distance(steps_first_point(curve.steps, edges),
                                          steps_last_point(curve.steps, edges)) <= k_tolerance;
        curves.push_back(std::move(curve));
    }
    if (curves.size() == 1 && chain.paths == 1 && chain.left_out == 0) {
        curves[0].steps = chain.steps;
        curves[0].closed = chain.closed;
        curves[0].length = chain.length;
    }
    return curves;
}

bool chain_is_one_curve(const EdgeChain& chain, const std::vector<ChainCurve>& curves) {
    return curves.size() == 1 && chain.paths == 1 && chain.left_out == 0;
}

} // namespace spanrel
