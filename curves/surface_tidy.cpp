/*
 * Turns the text of a surface file into facets and conditional lines, leaving out degenerate and
 * repeated ones and counting what was changed. read_strip passes each line's numbers through
 * read_numbers, then a facet through keep_facet, which may shrink a quad, and last through a set
 * of keys already seen. The parsed values decide the geometry, while the number texts travel
 * beside them, unchanged apart from -0. The first bad line ends the reading with the strip partly
 * filled.
 */
#include "curves/surface_tidy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>

#include "curves/inliner.h"
#include "refine/geometry.h"
#include "text/decimal_scan.h"
#include "text/line_fields.h"

namespace spanrel {

namespace {

/// Corner angles below this or above 180 minus k_straight_degrees cover no area.
constexpr double k_least_corner_degrees = 0.025;
// Both limits are needed: angles of 0.04, 0.04 and 179.92 pass the lower one and fail only here.
constexpr double k_straight_degrees = 0.1;

/// Reads the numbers of `fields` from the third on into `values`, -0 as 0;
/// false when one is not a finite number.
bool read_numbers(const std::vector<std::string_view>& fields, std::vector<std::string>& texts,
                  std::vector<double>& values, int& minus_zero) {
    for (std::size_t k = 2; k < fields.size(); ++k) {
        const DecimalScan scan = scan_decimal(fields[k]);
        // Underflow is let through as zero; the length test refuses trailing characters, as in
        // 1.5x.
        if (scan.status == DecimalStatus::none || scan.status == DecimalStatus::overflow ||
            scan.length != fields[k].size()) {
            return false;
        }
        // -0.0 == 0.0 holds, so the sign has to be taken from the text.
        if (scan.value == 0.0 && fields[k].starts_with('-')) {
            texts.emplace_back("0");
            ++minus_zero;
        } else {
            texts.emplace_back(fields[k]);
        }
        values.push_back(scan.value + 0.0);
    }
    return true;
}

Point3 point_at(const std::vector<double>& values, std::size_t corner) {
    return Point3{values[3 * corner], values[3 * corner + 1], values[3 * corner + 2]};
}

bool same_point(const Point3& p, const Point3& q) {
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

using PointKey = std::array<double, 3>;

PointKey key_of(const Point3& p) {
    return PointKey{p.x, p.y, p.z};
}

/// A facet's corners in a set order, so that the same facet in any corner
/// order gives the same key.
std::vector<PointKey> facet_key(const StripFacet& facet) {
    // Sorting loses the winding, so a facet and its mirror-facing twin share a key. A triangle's
    // key has three points and a quad's four, so they never match.
    std::vector<PointKey> key;
    key.reserve(4);
    for (int c = 0; c < facet.corners; ++c) {
        key.push_back(key_of(facet.at[c]));
    }
    std::sort(key.begin(), key.end());
    return key;
}

std::array<PointKey, 2> segment_key(const Point3& a, const Point3& b) {
    std::array<PointKey, 2> key{key_of(a), key_of(b)};
    std::sort(key.begin(), key.end());
    return key;
}

/// The quad's corners without the one at `drop`, as a triangle.
void drop_corner(StripFacet& facet, int drop) {
    // Corners are packed in place: `to` never passes `c`, so no corner is overwritten before it is
    // read. With drop 1, corners 0, 2 and 3 land in slots 0, 1 and 2, and texts 3 to 5 are left
    // out. Slot 3 keeps its old point, so readers must go by `corners`.
    int to = 0;
    std::vector<std::string> fields;
    fields.reserve(9);
    for (std::size_t c = 0; c < 4; ++c) {
        if (static_cast<int>(c) == drop) {
            continue;
        }
        facet.at[to++] = facet.at[c];
        for (std::size_t k = 0; k < 3; ++k) {
            fields.push_back(facet.fields[3 * c + k]);
        }
    }
    facet.fields = fields;
    facet.corners = 3;
}

/// A quad with one corner that adds no area becomes the triangle of the
/// other three; true when the facet is left with area.
bool keep_facet(StripFacet& facet, Strip& strip) {
    if (facet.corners == 4) {
        for (int c = 0; c < 4; ++c) {
            const Point3& before = facet.at[(c + 3) % 4];
            const Point3& at = facet.at[c];
            const Point3& after = facet.at[(c + 1) % 4];
            // Tests each corner with its two neighbours, wrapping round: corner 0 is tested
            // between 3 and 1.
            if (no_area(before, at, after)) {
                drop_corner(facet, c);
                ++strip.quads_as_triangles;
                break;
            }
        }
    }
    // Also catches a quad just reduced, which then counts in both quads_as_triangles and
    // without_area.
    if (facet.corners == 3 && no_area(facet.at[0], facet.at[1], facet.at[2])) {
        ++strip.without_area;
        return false;
    }
    return true;
}

} // namespace

double corner_angle(const Point3& a, const Point3& b, const Point3& c) {
    const Point3 u = difference(a, b);
    const Point3 v = difference(c, b);
    const double lengths = std::sqrt(dot(u, u)) * std::sqrt(dot(v, v));
    if (!(lengths > 0.0)) {
        return std::nan("");
    }
    const Point3 w = cross(u, v);
    // atan2 stays accurate near 0 and 180 degrees, where an arc cosine loses the digits that the
    // narrow limits of no_area depend on.
    return std::atan2(std::sqrt(dot(w, w)), dot(u, v)) * 180.0 / std::numbers::pi;
}

bool no_area(const Point3& a, const Point3& b, const Point3& c) {
    if (same_point(a, b) || same_point(b, c) || same_point(a, c)) {
        return true;
    }
    // All three corners are needed: a needle with angles 0.02, 89.99 and 89.99 shows at only one
    // of them.
    const double angles[3] = {corner_angle(c, a, b), corner_angle(a, b, c), corner_angle(b, c, a)};
    for (const double angle : angles) {
        // Written so that an angle that is not a number counts as no area.
        if (!(angle >= k_least_corner_degrees && angle <= 180.0 - k_straight_degrees)) {
            return true;
        }
    }
    return false;
}

bool read_strip(std::string_view text, const std::string& name, Strip& strip,
                std::string& message) {
    strip.name = name;
    const std::vector<std::string_view> lines = split_lines(text);
    std::set<std::vector<PointKey>> facets_seen;
    std::set<std::array<PointKey, 2>> conditionals_seen;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::vector<std::string_view> fields = line_fields(lines[k]);
        if (fields.empty() || fields[0] == "0") {
            continue;
        }
        // Type and colour, then three numbers a corner: 2 + 9 = 11, or 2 + 12 = 14. Any other type
        // gets 0 and is refused below.
        const std::size_t wanted = fields[0] == "3"                       ? 11
                                   : fields[0] == "4" || fields[0] == "5" ? 14
                                                                          : 0;
        std::vector<std::string> texts;
        std::vector<double> values;
        int minus_zero = 0;
        // The count is checked before the numbers are read, so point_at later stays within the 9
        // or 12 values.
        if (wanted == 0 || fields.size() != wanted ||
            !read_numbers(fields, texts, values, minus_zero)) {
            message = name + " line " + std::to_string(k + 1) +
                      ": not a triangle, quad or conditional line of a surface file";
            return false;
        }
        if (fields[0] == "5") {
            StripConditional line;
            for (std::size_t c = 0; c < 4; ++c) {
                line.at[c] = point_at(values, c);
            }
            line.fields = texts;
            line.colour = std::string(fields[1]);
            if (same_point(line.at[0], line.at[1]) || same_point(line.at[2], line.at[3])) {
                ++strip.unusable;
                continue;
            }
            // Only the two ends make the key, in either direction: a second line on the same ends
            // is dropped even with other control points or colour, and the first one stays.
            if (!conditionals_seen.insert(segment_key(line.at[0], line.at[1])).second) {
                ++strip.repeated;
                continue;
            }
            strip.minus_zero += minus_zero;
            strip.conditionals.push_back(line);
            continue;
        }
        StripFacet facet;
        facet.corners = fields[0] == "3" ? 3 : 4;
        for (int c = 0; c < facet.corners; ++c) {
            facet.at[c] = point_at(values, static_cast<std::size_t>(c));
        }
        facet.fields = texts;
        facet.colour = std::string(fields[1]);
        // Must come before the key is made, so that a quad reduced to a triangle is matched
        // against triangles already seen.
        if (!keep_facet(facet, strip)) {
            continue;
        }
        if (!facets_seen.insert(facet_key(facet)).second) {
            ++strip.repeated;
            continue;
        }
        strip.minus_zero += minus_zero;
        strip.facets.push_back(facet);
    }
    // A file whose facets all lacked area still succeeds, with an empty facet list; one holding
    // only conditional lines fails.
    if (strip.facets.empty() && strip.without_area == 0) {
        message = name + " holds no facets: give the surface file spanrel wrote";
        return false;
    }
    return true;
}

} // namespace spanrel
