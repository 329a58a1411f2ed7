/*
 * Finds lines that draw the same thing twice by giving each usable line a key that does not depend
 * on the order of its points, then sorting so that equal keys become neighbours. check_duplicates
 * handles references first, sorts the other lines into lists by type, and runs report_equal on
 * each list before report_overlaps looks for partial overlaps. The last step searches the edge
 * list by key and so needs the order report_equal left it in. Equality is exact; a tolerance
 * applies to overlaps alone.
 */
#include "curves/check_duplicates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <tuple>

namespace spanrel {

namespace {

using Key = std::array<double, 12>;

/// One line under comparison: its points in a canonical order.
struct Keyed {
    // Values past three per point stay zero. Lists hold keys of one point count, and the edge and
    // conditional keys compared with each other both have two points.
    Key key{};
    int line = 0; ///< line number
};

// Orders by x, then y, then z, with no tolerance.
bool point_less(const Point3& a, const Point3& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
}

/// The first `count` points of `line` sorted, as a key.
Keyed sorted_points(const CheckedLine& line, std::size_t count) {
    // Sorts a copy, so the line keeps its own point order. An edge from (1,0,0) to (0,0,0) and its
    // reverse both give 0,0,0,1,0,0. For a conditional line count is 2, which leaves its control
    // points out of the key.
    std::array<Point3, 4> points = line.points;
    std::sort(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count), point_less);
    Keyed keyed;
    for (std::size_t p = 0; p < count; ++p) {
        keyed.key[3 * p] = points[p].x;
        keyed.key[3 * p + 1] = points[p].y;
        keyed.key[3 * p + 2] = points[p].z;
    }
    keyed.line = line.number;
    return keyed;
}

// The line number breaks ties, so the first entry of a run of equal keys is the earliest line.
// Both report_equal and the search in check_duplicates rely on this.
bool keyed_less(const Keyed& a, const Keyed& b) {
    return std::tie(a.key, a.line) < std::tie(b.key, b.line);
}

void add(std::vector<CheckFinding>& findings, int line, std::string text) {
    findings.push_back(CheckFinding{line, CheckSeverity::error, std::move(text)});
}

/// Sorts `items` and reports each that has the key of an earlier line.
void report_equal(std::vector<Keyed>& items, const char* what,
                  std::vector<CheckFinding>& findings) {
    std::sort(items.begin(), items.end(), keyed_less);
    for (std::size_t k = 1, first = 0; k < items.size(); ++k) {
        if (items[k].key != items[first].key) {
            first = k;
            continue;
        }
        add(findings, items[k].line, std::string(what) + std::to_string(items[first].line));
    }
}

/// The name a reference names, as the library finds it: any case, either
/// slash.
std::string reference_key(const CheckedLine& line) {
    // The colour is joined in as written, so the same file in two colours gives two keys.
    // "S/X.DAT" and "s\x.dat" give the same name.
    std::string name(line.name);
    for (char& c : name) {
        c = c == '/' ? '\\' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return std::string(line.colour) + ' ' + name;
}

void check_references(const std::vector<CheckedLine>& lines, std::vector<CheckFinding>& findings) {
    struct Reference {
        std::string name;
        Key placement;
        int line;
    };
    std::vector<Reference> references;
    for (const CheckedLine& line : lines) {
        if (line.usable && line.type == 1) {
            references.push_back(Reference{reference_key(line), line.placement, line.number});
        }
    }
    // Sorted by name, placement and line, so repeats stand together with the earliest first. All
    // twelve placement values must match exactly; the same file moved slightly is another
    // reference.
    std::sort(references.begin(), references.end(), [](const Reference& a, const Reference& b) {
        return std::tie(a.name, a.placement, a.line) < std::tie(b.name, b.placement, b.line);
    });
    for (std::size_t k = 1, first = 0; k < references.size(); ++k) {
        if (references[k].name != references[first].name ||
            references[k].placement != references[first].placement) {
            first = k;
            continue;
        }
        add(findings, references[k].line,
            "the same reference as line " + std::to_string(references[first].line));
    }
}

/// An edge line or conditional line as a segment.
struct Span {
    Point3 a;
    Point3 b;
    Key ends; ///< its ends sorted, as sorted_points gives them
    int line;
};

Point3 point_minus(const Point3& a, const Point3& b) {
    return Point3{a.x - b.x, a.y - b.y, a.z - b.z};
}

double point_dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// Whether segment `s` lies on the line of `t` and shares more than
/// k_overlap_tolerance of its length.
bool overlapping(const Span& s, const Span& t) {
    // The line of t needs a direction, so a t no longer than the tolerance is turned down before
    // the division by its length.
    const Point3 d = point_minus(t.b, t.a);
    const double length = std::sqrt(point_dot(d, d));
    if (length <= k_overlap_tolerance) {
        return false;
    }
    const Point3 u{d.x / length, d.y / length, d.z / length};
    double along[2] = {0.0, 0.0};
    const Point3* ends[2] = {&s.a, &s.b};
    for (int k = 0; k < 2; ++k) {
        const Point3 r = point_minus(*ends[k], t.a);
        // along is the distance from t's start measured along t; off is what remains of r once
        // that part is taken away, so its length is the distance from t's line.
        along[k] = point_dot(r, u);
        const Point3 off{r.x - along[k] * u.x, r.y - along[k] * u.y, r.z - along[k] * u.z};
        // Written as a negated <= so that a NaN distance is rejected too.
        if (!(std::sqrt(point_dot(off, off)) <= k_overlap_tolerance)) {
            return false;
        }
    }
    // Clips the stretch of s to 0..length of t. With t from 0 to 10, an s from 8 to 14 shares 10 -
    // 8 = 2; one from 10 to 14 shares 0 and merely touches; one from 12 to 14 gives -2.
    const double shared = std::min(length, std::max(along[0], along[1])) -
                          std::max(0.0, std::min(along[0], along[1]));
    return shared > k_overlap_tolerance;
}

double coordinate(const Point3& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

/// Reports each segment that overlaps an earlier one without being the
/// same segment (which report_equal has said), once, naming the first.
void report_overlaps(std::vector<Span> spans, const char* what,
                     std::vector<CheckFinding>& findings) {
    if (spans.size() < 2) {
        return;
    }
    // Sweep along the axis the segments spread most along.
    int axis = 0;
    // Starts below zero so that the first axis is taken even when its spread is 0.
    double widest = -1.0;
    for (int a = 0; a < 3; ++a) {
        double low = coordinate(spans[0].a, a);
        double high = low;
        for (const Span& s : spans) {
            low = std::min({low, coordinate(s.a, a), coordinate(s.b, a)});
            high = std::max({high, coordinate(s.a, a), coordinate(s.b, a)});
        }
        if (high - low > widest) {
            widest = high - low;
            axis = a;
        }
    }
    const auto low_end = [axis](const Span& s) {
        return std::min(coordinate(s.a, axis), coordinate(s.b, axis));
    };
    std::sort(spans.begin(), spans.end(),
              [&](const Span& s, const Span& t) { return low_end(s) < low_end(t); });
    std::vector<int> overlapped(spans.size(), 0);
    // Segments are in order of their low end, so once one starts beyond the high end of i, those
    // after it do too and the inner loop can stop. The tolerance keeps segments that just touch
    // among the candidates.
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const double high = std::max(coordinate(spans[i].a, axis), coordinate(spans[i].b, axis));
        for (std::size_t j = i + 1;
             j < spans.size() && low_end(spans[j]) <= high + k_overlap_tolerance; ++j) {
            const Span& s = spans[i];
            const Span& t = spans[j];
            if (s.ends == t.ends || !overlapping(s, t)) {
                continue;
            }
            const std::size_t later = s.line > t.line ? i : j;
            const int earlier = std::min(s.line, t.line);
            // Zero means no overlap found yet; otherwise the lowest line number is kept, which
            // gives a segment one finding however many it overlaps.
            if (overlapped[later] == 0 || earlier < overlapped[later]) {
                overlapped[later] = earlier;
            }
        }
    }
    for (std::size_t k = 0; k < spans.size(); ++k) {
        if (overlapped[k] != 0) {
            add(findings, spans[k].line, std::string(what) + std::to_string(overlapped[k]));
        }
    }
}

} // namespace

void check_duplicates(const std::vector<CheckedLine>& lines, std::vector<CheckFinding>& findings) {
    check_references(lines, findings);
    std::vector<Keyed> edges;
    std::vector<Keyed> conditionals;
    std::vector<Keyed> triangles;
    std::vector<Keyed> quads;
    std::vector<Span> edge_spans;
    std::vector<Span> conditional_spans;
    for (const CheckedLine& line : lines) {
        if (!line.usable) {
            continue;
        }
        switch (line.type) {
        case 2:
            edges.push_back(sorted_points(line, 2));
            // The span holds its own copy of the key, so sorting the edges afterwards does not
            // disturb it.
            edge_spans.push_back(
                Span{line.points[0], line.points[1], edges.back().key, line.number});
            break;
        case 5:
            conditionals.push_back(sorted_points(line, 2));
            conditional_spans.push_back(
                Span{line.points[0], line.points[1], conditionals.back().key, line.number});
            break;
        case 3:
            triangles.push_back(sorted_points(line, 3));
            break;
        case 4:
            quads.push_back(sorted_points(line, 4));
            break;
        default:
            break;
        }
    }
    report_equal(edges, "the same edge line as line ", findings);
    report_equal(conditionals, "the same segment as conditional line ", findings);
    report_equal(triangles, "the same triangle as line ", findings);
    report_equal(quads, "the same quad as line ", findings);
    report_overlaps(edge_spans, "an edge line overlapping line ", findings);
    report_overlaps(conditional_spans, "a conditional line overlapping line ", findings);
    // A conditional line on an edge line's segment: the edge is drawn always.
    for (const Keyed& conditional : conditionals) {
        const auto at =
            std::lower_bound(edges.begin(), edges.end(), Keyed{conditional.key, 0}, keyed_less);
        if (at != edges.end() && at->key == conditional.key) {
            add(findings, conditional.line,
                "a conditional line on the segment of edge line " + std::to_string(at->line));
        }
    }
}

} // namespace spanrel
