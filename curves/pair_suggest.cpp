#include "curves/pair_suggest.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "curves/edge_length.h"
#include "curves/selection_file.h"
#include "curves/strip_measure.h"
#include "driver/working_set.h"
#include "lines/path_walk.h"
#include "refine/geometry.h"

namespace spanrel {

namespace {

constexpr int k_samples = 32;
constexpr std::size_t k_max_candidates = 300;
/// Sub-segments spanrel may split a candidate's polyline into: a curve split
/// more finely (edges hundreds of thousands of units long) would cost a
/// sweep of millions of points for each option set and is not measured.
constexpr int k_max_measured_segments = 5000;

/// Whether spanrel, splitting at its default length, keeps the polyline of
/// `path` within k_max_measured_segments sub-segments.
bool measurable(const CurvePath& path) {
    const double split_length = RunOptions{}.split_length;
    int total = 0;
    for (const DirectedEdge& edge : path) {
        const int pieces = sub_segment_count(edge_length(edge.from, edge.to), split_length,
                                             k_max_measured_segments - total);
        if (pieces == 0) {
            return false;
        }
        total += pieces;
    }
    return true;
}

/// A curve that may bound a strip.
struct Candidate {
    std::vector<SelectionPiece> pieces;
    CurvePath path;
    int chain = 0; ///< from 0
    bool closed = false;
    double length = 0.0;
    std::vector<Point3> shape;    ///< k_samples points, centred, mean radius 1
    bool shaped = false;          ///< the shape could be scaled (the curve has extent)
    Point3 centre{0.0, 0.0, 0.0}; ///< of the samples
    double radius = 0.0;          ///< mean distance of the samples from the centre
    Point3 axis{0.0, 0.0, 0.0};   ///< a loop's normal, an open curve's chord; unit or 0
};

/// k_samples points spread evenly by length along the points of `path`
/// (with its closing point), moved to their centre and scaled to a mean
/// distance of 1 from it.
bool sample_shape(const CurvePath& path, std::vector<Point3>& shape, Point3& centre,
                  double& radius) {
    std::vector<Point3> points;
    for (const DirectedEdge& edge : path) {
        points.push_back(edge.from);
    }
    points.push_back(path.back().to);
    std::vector<double> along(points.size(), 0.0);
    for (std::size_t k = 1; k < points.size(); ++k) {
        along[k] = along[k - 1] + euclidean_distance(points[k - 1], points[k]);
    }
    const double total = along.back();
    if (!(total > 0.0) || !std::isfinite(total)) {
        return false;
    }
    const bool closed = path_is_closed(path);
    shape.assign(k_samples, Point3{0.0, 0.0, 0.0});
    std::size_t seg = 1;
    for (int s = 0; s < k_samples; ++s) {
        const double at = total * s / (closed ? k_samples : k_samples - 1);
        while (seg + 1 < points.size() && along[seg] < at) {
            ++seg;
        }
        const double span = along[seg] - along[seg - 1];
        const double t = span > 0.0 ? std::clamp((at - along[seg - 1]) / span, 0.0, 1.0) : 0.0;
        const Point3& a = points[seg - 1];
        const Point3& b = points[seg];
        shape[static_cast<std::size_t>(s)] =
            Point3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    }
    centre = Point3{0.0, 0.0, 0.0};
    for (const Point3& p : shape) {
        centre = Point3{centre.x + p.x / k_samples, centre.y + p.y / k_samples,
                        centre.z + p.z / k_samples};
    }
    radius = 0.0;
    for (Point3& p : shape) {
        p = Point3{p.x - centre.x, p.y - centre.y, p.z - centre.z};
        radius += euclidean_distance(p, Point3{0.0, 0.0, 0.0}) / k_samples;
    }
    if (!(radius > 0.0)) {
        return false;
    }
    for (Point3& p : shape) {
        p = Point3{p.x / radius, p.y / radius, p.z / radius};
    }
    return true;
}

Point3 unit(const Point3& v) {
    const double length = euclidean_distance(v, Point3{0.0, 0.0, 0.0});
    return length > 0.0 && std::isfinite(length) ? Point3{v.x / length, v.y / length, v.z / length}
                                                 : Point3{0.0, 0.0, 0.0};
}

/// A loop's normal (Newell's sum over its edges), an open curve's chord
/// from its first point to its last, as a unit vector.
Point3 axis_of(const CurvePath& path, bool closed) {
    if (!closed) {
        const Point3& a = path.front().from;
        const Point3& b = path.back().to;
        return unit(Point3{b.x - a.x, b.y - a.y, b.z - a.z});
    }
    Point3 n{0.0, 0.0, 0.0};
    for (const DirectedEdge& e : path) {
        n.x += (e.from.y - e.to.y) * (e.from.z + e.to.z);
        n.y += (e.from.z - e.to.z) * (e.from.x + e.to.x);
        n.z += (e.from.x - e.to.x) * (e.from.y + e.to.y);
    }
    return unit(n);
}

/// How far two curves are from facing each other, in their mean radius: two
/// loops by the offset of their centres across the first one's normal (0
/// for a ring or a straight cylinder), two open curves by the offset along
/// the first one's chord (0 when the second lies beside it).
double facing_offset(const Candidate& a, const Candidate& b) {
    const Point3 d{b.centre.x - a.centre.x, b.centre.y - a.centre.y, b.centre.z - a.centre.z};
    const double along = dot(d, a.axis);
    const double offset =
        a.closed ? std::sqrt(std::max(0.0, dot(d, d) - along * along)) : std::fabs(along);
    return offset / (0.5 * (a.radius + b.radius));
}

/// The mean distance of matching samples at the best start and direction.
double shape_difference(const Candidate& a, const Candidate& b) {
    double best = -1.0;
    const int shifts = a.closed ? k_samples : 1;
    for (int direction = 0; direction < 2; ++direction) {
        for (int shift = 0; shift < shifts; ++shift) {
            double sum = 0.0;
            for (int s = 0; s < k_samples; ++s) {
                int t = direction == 0 ? s + shift : shift - s + (a.closed ? 0 : k_samples - 1);
                t = ((t % k_samples) + k_samples) % k_samples;
                sum += euclidean_distance(a.shape[static_cast<std::size_t>(s)],
                                          b.shape[static_cast<std::size_t>(t)]);
            }
            const double mean = sum / k_samples;
            if (best < 0.0 || mean < best) {
                best = mean;
            }
        }
    }
    return best;
}

std::vector<Candidate> candidates_of(const CurveIndex& index, const std::string& shown) {
    std::vector<Candidate> list;
    const auto add = [&](int chain, const SelectionPiece& piece) {
        Candidate c;
        c.pieces = {piece};
        const SelectedPath selected = piece_path(index, piece, shown);
        c.path = selected.path;
        c.chain = chain;
        c.closed = path_is_closed(c.path);
        if (!selected.ok || c.path.size() < (c.closed ? 3U : 2U)) {
            return;
        }
        for (const DirectedEdge& edge : c.path) {
            c.length += edge_length(edge.from, edge.to);
        }
        c.shaped = sample_shape(c.path, c.shape, c.centre, c.radius);
        c.axis = axis_of(c.path, c.closed);
        if (c.shaped && std::isfinite(c.length) && measurable(c.path)) {
            list.push_back(std::move(c));
        }
    };
    for (std::size_t n = 0; n < index.chains.size(); ++n) {
        const EdgeChain& chain = index.chains[n];
        const std::vector<ChainCurve>& curves = index.curves[n];
        SelectionPiece whole;
        whole.kind = SelectionPiece::Kind::chain;
        whole.chain = static_cast<int>(n + 1);
        whole.text = std::to_string(n + 1);
        if (chain_is_one_curve(chain, curves) ||
            (chain.closed && chain.paths == 1 && chain.left_out == 0)) {
            add(static_cast<int>(n), whole);
        }
        if (chain_is_one_curve(chain, curves)) {
            continue;
        }
        for (std::size_t k = 0; k < curves.size(); ++k) {
            SelectionPiece piece;
            piece.kind = SelectionPiece::Kind::curve;
            piece.chain = static_cast<int>(n + 1);
            piece.curve = static_cast<int>(k + 1);
            piece.text = whole.text + '.' + std::to_string(k + 1);
            add(static_cast<int>(n), piece);
        }
    }
    return list;
}

/// A whole chain holds each of its curves; two curves of one chain share no edge.
bool overlap(const Candidate& a, const Candidate& b) {
    return a.chain == b.chain && (a.pieces[0].kind == SelectionPiece::Kind::chain ||
                                  b.pieces[0].kind == SelectionPiece::Kind::chain);
}

bool touch(const Candidate& a, const Candidate& b) {
    if (a.closed) {
        return false;
    }
    for (const Point3* p : {&a.path.front().from, &a.path.back().to}) {
        for (const Point3* q : {&b.path.front().from, &b.path.back().to}) {
            if (manhattan_distance(*p, *q) <= k_tolerance) {
                return true;
            }
        }
    }
    return false;
}

/// The faults of a surface, as the score counts them.
double faults_of(const StripMeasures& m) {
    if (!m.ok || m.facets == 0) {
        return 10.0;
    }
    const double triangles = m.facets + m.quads;
    return (m.sharpest > 150.0 ? 1.0 : 0.0) + m.against / triangles + 0.5 * m.thin / triangles +
           0.5 * m.fans / triangles;
}

struct Scored {
    std::size_t first;
    std::size_t second;
    double shape_score;
};

/// Runs the option sets of a pair and keeps the best.
PairSuggestion measure_pair(const CurveIndex& index, const Candidate& a, const Candidate& b,
                            const std::string& shown, double shape_score) {
    PairSuggestion pair;
    pair.line1 = selection_text(a.pieces);
    pair.line2 = selection_text(b.pieces);
    const std::string text1 = written_selection(index, a.pieces, {}, shown).text;
    const std::string text2 =
        written_selection(index, b.pieces, a.closed ? a.pieces : std::vector<SelectionPiece>{},
                          shown)
            .text;
    if (a.closed) {
        pair.curves_options = {"--align-to", pair.line1};
    }
    const std::vector<std::vector<std::string>> sets =
        a.closed ? std::vector<std::vector<std::string>>{{}, {"-s"}}
                 : std::vector<std::vector<std::string>>{{}, {"-r"}, {"-s"}, {"-r", "-s"}};
    StripMeasures best;
    bool any = false;
    for (const std::vector<std::string>& set : sets) {
        RunOptions options;
        for (const std::string& option : set) {
            (option == "-r" ? options.reverse_second : options.sequential_sweep) = 1;
        }
        const StripMeasures m = measure_strip(text1, text2, options);
        if (!any || better_strip(m, best)) {
            best = m;
            pair.options = set;
            any = true;
        }
    }
    pair.facets = best.facets;
    // Four decimals: scores that differ by rounding alone are equal.
    pair.score = std::round((shape_score + faults_of(best)) * 1e4) / 1e4;
    return pair;
}

} // namespace

std::vector<PairSuggestion> suggest_pairs(const CurveIndex& index, const std::string& shown) {
    std::vector<Candidate> list = candidates_of(index, shown);
    if (list.size() > k_max_candidates) {
        // The curves of most edges, in their listed order.
        std::vector<std::size_t> order(list.size());
        for (std::size_t k = 0; k < order.size(); ++k) {
            order[k] = k;
        }
        std::stable_sort(order.begin(), order.end(), [&list](std::size_t x, std::size_t y) {
            return list[x].path.size() > list[y].path.size();
        });
        order.resize(k_max_candidates);
        std::sort(order.begin(), order.end());
        std::vector<Candidate> kept;
        kept.reserve(order.size());
        for (const std::size_t k : order) {
            kept.push_back(std::move(list[k]));
        }
        list = std::move(kept);
    }
    std::vector<Scored> scored;
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            const Candidate& a = list[i];
            const Candidate& b = list[j];
            if (a.closed != b.closed || overlap(a, b)) {
                continue;
            }
            const double lengths = std::max(a.length, b.length) / std::min(a.length, b.length);
            if (!(lengths <= 4.0)) {
                continue;
            }
            const double counts = static_cast<double>(std::max(a.path.size(), b.path.size())) /
                                  static_cast<double>(std::min(a.path.size(), b.path.size()));
            const double score = 2.0 * shape_difference(a, b) + 0.25 * std::log(counts) +
                                 0.25 * std::log(lengths) + 0.5 * facing_offset(a, b) +
                                 (touch(a, b) ? 1.0 : 0.0);
            scored.push_back(Scored{i, j, score});
        }
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Scored& x, const Scored& y) {
        return x.shape_score < y.shape_score;
    });
    if (scored.size() > 3 * k_max_pairs) {
        scored.resize(3 * k_max_pairs);
    }
    std::vector<PairSuggestion> pairs;
    pairs.reserve(scored.size());
    for (const Scored& s : scored) {
        pairs.push_back(measure_pair(index, list[s.first], list[s.second], shown, s.shape_score));
    }
    std::stable_sort(
        pairs.begin(), pairs.end(),
        [](const PairSuggestion& x, const PairSuggestion& y) { return x.score < y.score; });
    if (pairs.size() > k_max_pairs) {
        pairs.resize(k_max_pairs);
    }
    return pairs;
}

} // namespace spanrel
