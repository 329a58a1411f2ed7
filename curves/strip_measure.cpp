/*
 * Rates the surface spanned between two polylines by building it in memory and counting its flaws.
 * measure_strip reads both lines into one WorkingSet, then sweeps and refines it. After that
 * mesh_of merges equal facet corners into numbered ones, and measure_mesh derives normals, thin
 * triangles and folds from them. Both fill the same StripMeasures, and better_strip ranks two such
 * results.
 */
#include "curves/strip_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>
#include <ostream>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "lines/line_input.h"
#include "refine/geometry.h"
#include "refine/refine.h"
#include "sweep/sweep.h"

namespace spanrel {

namespace {

using PointKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;

// Adding 0.0 turns -0.0 into 0.0. Otherwise the two would differ in their bits and one corner
// would get two numbers.
std::uint64_t bits_of(double value) {
    std::uint64_t bits = 0;
    const double positive_zero = value + 0.0;
    std::memcpy(&bits, &positive_zero, sizeof bits);
    return bits;
}

double norm(const Point3& u) {
    return std::sqrt(dot(u, u));
}

/// The surface's triangles (a quad as two) as corner numbers, and the
/// facets that meet at each corner.
struct Mesh {
    std::vector<Point3> corners;
    std::vector<int> triangles; ///< three corners each
    std::vector<int> facets_at; ///< per corner
};

Mesh mesh_of(const WorkingSet& work, StripMeasures& m) {
    Mesh mesh;
    std::map<PointKey, int> number;
    const auto corner = [&](const Point3& p) {
        const PointKey key{bits_of(p.x), bits_of(p.y), bits_of(p.z)};
        const auto found = number.find(key);
        if (found != number.end()) {
            return found->second;
        }
        const int k = static_cast<int>(mesh.corners.size());
        number.emplace(key, k);
        mesh.corners.push_back(p);
        mesh.facets_at.push_back(0);
        return k;
    };
    for (int slot = 0; slot < work.facet_count; ++slot) {
        const FacetKind kind = work.kinds[static_cast<std::size_t>(slot)];
        const Facet& f = work.facets[static_cast<std::size_t>(slot)];
        if (kind == FacetKind::triangle || kind == FacetKind::quad) {
            ++m.facets;
            const int a = corner(f.a);
            const int b = corner(f.b);
            const int c = corner(f.c);
            mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
            // Counted per facet, not per triangle: a quad adds 1 at each of its four corners,
            // although both of its halves touch a and c.
            ++mesh.facets_at[static_cast<std::size_t>(a)];
            ++mesh.facets_at[static_cast<std::size_t>(b)];
            ++mesh.facets_at[static_cast<std::size_t>(c)];
            if (kind == FacetKind::quad) {
                ++m.quads;
                const int d = corner(f.d);
                mesh.triangles.insert(mesh.triangles.end(), {a, c, d});
                ++mesh.facets_at[static_cast<std::size_t>(d)];
            }
        }
    }
    return mesh;
}

void measure_mesh(const Mesh& mesh, StripMeasures& m) {
    const std::size_t count = mesh.triangles.size() / 3;
    std::vector<Point3> normals(count);
    Point3 mean{0.0, 0.0, 0.0};
    constexpr double thin_corner = 5.0 * std::numbers::pi / 180.0;
    for (std::size_t t = 0; t < count; ++t) {
        const Point3& a = mesh.corners[static_cast<std::size_t>(mesh.triangles[3 * t])];
        const Point3& b = mesh.corners[static_cast<std::size_t>(mesh.triangles[3 * t + 1])];
        const Point3& c = mesh.corners[static_cast<std::size_t>(mesh.triangles[3 * t + 2])];
        const Point3 u = difference(b, a);
        const Point3 v = difference(c, a);
        normals[t] = cross(u, v);
        mean = Point3{mean.x + normals[t].x, mean.y + normals[t].y, mean.z + normals[t].z};
        double sides[3] = {norm(u), norm(v), norm(difference(v, u))};
        std::sort(sides, sides + 3);
        // The smallest angle lies between the two longest sides, and its sine is the cross
        // product's length over the product of those sides. Legs of 10 and 0.5 at a right angle
        // give 5 / (10 * 10.01) = 0.05, about 2.9 degrees, so thin. Two coinciding corners give 0
        // and count as thin; with all three in one point the division would be by zero.
        if (sides[1] > 0.0 &&
            std::asin(std::min(1.0, norm(normals[t]) / (sides[1] * sides[2]))) < thin_corner) {
            ++m.thin;
        }
    }
    // A tube's normals point all round and cancel: it has no side to face
    // against, and its folds are measured below.
    double spread = 0.0;
    for (const Point3& n : normals) {
        spread += norm(n);
    }
    int against = 0;
    if (norm(mean) >= 0.25 * spread) {
        for (const Point3& n : normals) {
            against += dot(n, mean) < 0.0 ? 1 : 0;
        }
    }
    // The mean is weighted by area, so a few large triangles can outvote many small ones. Taking
    // the smaller group makes 7 of 10 against count as 3.
    m.against = std::min(against, static_cast<int>(count) - against);
    // Triangles that share a side: the first one seen waits for the second.
    std::map<std::pair<int, int>, std::size_t> waiting;
    double sharpest = 0.0;
    for (std::size_t t = 0; t < count; ++t) {
        for (std::size_t k = 0; k < 3; ++k) {
            const int a = mesh.triangles[3 * t + k];
            const int b = mesh.triangles[3 * t + (k + 1) % 3];
            const std::pair<int, int> side{std::min(a, b), std::max(a, b)};
            const auto found = waiting.find(side);
            if (found == waiting.end()) {
                waiting.emplace(side, t);
                continue;
            }
            const Point3& n1 = normals[t];
            const Point3& n2 = normals[found->second];
            // Erased once paired, so a third triangle on the same side starts waiting afresh
            // instead of being measured against the first two.
            waiting.erase(found);
            const double lengths = norm(n1) * norm(n2);
            // A triangle without area has no direction to measure. The clamp below is for
            // rounding, which can push the cosine just past 1, where acos gives NaN.
            if (lengths > 0.0) {
                sharpest =
                    std::max(sharpest, std::acos(std::clamp(dot(n1, n2) / lengths, -1.0, 1.0)));
            }
        }
    }
    m.sharpest = sharpest * 180.0 / std::numbers::pi;
    for (const int n : mesh.facets_at) {
        m.fans += n >= 4 ? 1 : 0;
    }
}

} // namespace

StripMeasures measure_strip(const std::string& line1, const std::string& line2,
                            const RunOptions& options) {
    StripMeasures m;
    // A stream without a buffer discards what is written to it, so messages from the steps below
    // go nowhere.
    std::ostream quiet(nullptr);
    WorkingSet work;
    std::istringstream file1(line1);
    std::istringstream file2(line2);
    if (!read_polyline(1, file1, options, work, work.line1, quiet) ||
        !read_polyline(2, file2, options, work, work.line2, quiet)) {
        return m;
    }
    sweep_triangles(options, work, quiet);
    refine_surface(work, quiet, 1);
    measure_mesh(mesh_of(work, m), m);
    m.ok = true;
    return m;
}

// Keys compare field by field, lower first, so a field counts only when those before it tie. Folds
// go in steps of 10 degrees: 38 and 42 both round to 4, and then the quads decide, negated so that
// more wins. Equal keys give false both ways.
bool better_strip(const StripMeasures& a, const StripMeasures& b) {
    const auto key = [](const StripMeasures& m) {
        return std::make_tuple(m.ok ? 0 : 1, m.sharpest > 150.0 ? 1 : 0, m.against, m.fans, m.thin,
                               std::lround(m.sharpest / 10.0), -m.quads);
    };
    return key(a) < key(b);
}

} // namespace spanrel
