/*
 * Judges the shape of each usable line by itself, with no comparison between lines. check_geometry
 * picks the test by line type: the matrix of a reference, the corners of a facet, or the end and
 * control points of a line. Facets go through check_facet, whose tests run from coinciding corners
 * to folding and stop at the first shape error, since the later ones need real sides and angles.
 * Points are compared exactly, while angles are held against the limits in the header.
 */
#include "curves/check_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include "refine/geometry.h"
#include "text/general_notation.h"

namespace spanrel {

namespace {

double length(const Point3& a) {
    return std::sqrt(dot(a, a));
}

bool same_point(const Point3& a, const Point3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

/// The angle in degrees between two vectors; 0 when either has no length.
double degrees_between(const Point3& a, const Point3& b) {
    // A vector without length has no direction, so 0 is returned by rule.
    if (length(a) == 0.0 || length(b) == 0.0) {
        return 0.0;
    }
    // atan2 of the cross product's length and the dot product stays accurate near 0 and 180
    // degrees, where an arc cosine loses digits. For (1,0,0) and (0,1,0) it takes 1 and 0 and
    // gives 90.
    return std::atan2(length(cross(a, b)), dot(a, b)) * 180.0 / std::numbers::pi;
}

std::string degrees_text(double degrees) {
    return format_general(degrees, 4) + " degrees";
}

void add(std::vector<CheckFinding>& findings, int line, CheckSeverity severity, std::string text) {
    findings.push_back(CheckFinding{line, severity, std::move(text)});
}

/// Two corners of a facet that are the same point; false when there are none.
bool coinciding_corners(const CheckedLine& line, std::size_t corners, std::size_t& first,
                        std::size_t& second) {
    // The loops count in the caller's variables, so on true they hold the pair, counted from 0.
    for (first = 0; first < corners; ++first) {
        for (second = first + 1; second < corners; ++second) {
            if (same_point(line.points[first], line.points[second])) {
                return true;
            }
        }
    }
    return false;
}

/// A corner whose angle (between its neighbours in the facet) puts three
/// corners on one line; false when there is none.
bool collinear_corner(const CheckedLine& line, std::size_t corners, std::size_t& corner,
                      double& degrees) {
    for (corner = 0; corner < corners; ++corner) {
        const Point3& at = line.points[corner];
        // Adding corners before taking 1 keeps the unsigned index from wrapping: corner 0 of a
        // quad has (0 + 4 - 1) % 4 = 3 before it.
        degrees = corner_degrees(at, line.points[(corner + corners - 1) % corners],
                                 line.points[(corner + 1) % corners]);
        // For corners at x = 0, 1 and 2 on one axis, the first sees both others in the same
        // direction, so corner 0 is returned with 0 degrees.
        if (degrees < k_min_corner_degrees || degrees > k_max_corner_degrees) {
            return true;
        }
    }
    return false;
}

/// How many corners of a quad turn against the others: 0 for a convex quad,
/// 1 for a concave one, 2 for a bow-tie whose sides cross.
int quad_reverse_turns(const std::array<Point3, 4>& q) {
    std::array<Point3, 4> turns{};
    std::size_t largest = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // The cross product of the side coming in and the side going out points to the side the
        // corner turns towards.
        turns[k] = cross(difference(q[k], q[(k + 3) % 4]), difference(q[(k + 1) % 4], q[k]));
        // The longest turn serves as the reference direction, as rounding sways it least.
        if (length(turns[k]) > length(turns[largest])) {
            largest = k;
        }
    }
    int along = 0;
    int against = 0;
    for (const Point3& turn : turns) {
        const double side = dot(turn, turns[largest]);
        along += side > 0.0 ? 1 : 0;
        against += side < 0.0 ? 1 : 0;
    }
    // A turn at right angles to the reference counts for neither. A convex quad splits 4 to 0, a
    // concave one 3 to 1 and a bow-tie 2 to 2, so the smaller count tells them apart whichever way
    // the reference points.
    return std::min(along, against);
}

void check_facet(const CheckedLine& line, std::vector<CheckFinding>& findings) {
    const std::size_t corners = line.type == 3 ? 3 : 4;
    // The colour is no matter of shape, so this finding does not end the checks.
    if (line.colour == "24") {
        add(findings, line.number, CheckSeverity::error, "colour 24 (the edge colour) on a facet");
    }
    std::size_t first = 0;
    std::size_t second = 0;
    if (coinciding_corners(line, corners, first, second)) {
        add(findings, line.number, CheckSeverity::error,
            "corners " + std::to_string(first + 1) + " and " + std::to_string(second + 1) +
                " are the same point");
        // Coinciding neighbours would give an angle of 0 below and a second finding for the same
        // cause.
        return;
    }
    std::size_t corner = 0;
    double degrees = 0.0;
    if (collinear_corner(line, corners, corner, degrees)) {
        add(findings, line.number, CheckSeverity::error,
            "corners on one line: the angle at corner " + std::to_string(corner + 1) + " is " +
                degrees_text(degrees));
        return;
    }
    if (corners == 3) {
        return;
    }
    const int reverse = quad_reverse_turns(line.points);
    if (reverse == 2) {
        add(findings, line.number, CheckSeverity::error,
            "a bow-tie quad: its sides cross (corners out of order)");
        return;
    }
    if (reverse == 1) {
        add(findings, line.number, CheckSeverity::error,
            "a concave quad: split it into two triangles");
        return;
    }
    const double fold = quad_fold_degrees(line.points);
    // The limits themselves still pass: a fold of exactly 1 is silent, 2 is a warning, exactly 3
    // still a warning and 3.5 an error.
    if (fold > k_quad_fold_warning_degrees) {
        add(findings, line.number,
            fold > k_quad_fold_error_degrees ? CheckSeverity::error : CheckSeverity::warning,
            "a quad not flat: its two triangles fold by " + degrees_text(fold));
    }
}

} // namespace

double corner_degrees(const Point3& at, const Point3& from, const Point3& to) {
    return degrees_between(difference(from, at), difference(to, at));
}

double quad_fold_degrees(const std::array<Point3, 4>& q) {
    // split13 folds along the diagonal from q[0] to q[2], split24 along the one from q[1] to q[3].
    // The two can differ on a quad that is not flat, so the larger counts.
    const double split13 = degrees_between(cross(difference(q[1], q[0]), difference(q[2], q[0])),
                                           cross(difference(q[2], q[0]), difference(q[3], q[0])));
    const double split24 = degrees_between(cross(difference(q[1], q[0]), difference(q[3], q[0])),
                                           cross(difference(q[2], q[1]), difference(q[3], q[1])));
    return std::max(split13, split24);
}

void check_geometry(const std::vector<CheckedLine>& lines, std::vector<CheckFinding>& findings) {
    for (const CheckedLine& line : lines) {
        if (!line.usable) {
            continue;
        }
        if (line.type == 1) {
            const std::array<double, 12>& m = line.placement;
            // Entries 3 to 11 are the matrix by rows; 0 to 2 play no part. A unit matrix with its
            // middle 1 set to 0 gives 0. The test is for exactly 0, so a very thin scaling passes.
            const double determinant = m[3] * (m[7] * m[11] - m[8] * m[10]) -
                                       m[4] * (m[6] * m[11] - m[8] * m[9]) +
                                       m[5] * (m[6] * m[10] - m[7] * m[9]);
            if (determinant == 0.0) {
                add(findings, line.number, CheckSeverity::error,
                    "a reference whose matrix is singular: it flattens the sub-file");
            }
        } else if (line.type == 3 || line.type == 4) {
            check_facet(line, findings);
        } else if (line.type == 2 || line.type == 5) {
            if (same_point(line.points[0], line.points[1])) {
                add(findings, line.number, CheckSeverity::error,
                    std::string(line.type == 2 ? "an edge line" : "a conditional line") +
                        " whose two ends are the same point");
            }
            // Tested apart from the ends, so one conditional line can get both findings.
            if (line.type == 5 && same_point(line.points[2], line.points[3])) {
                add(findings, line.number, CheckSeverity::error,
                    "a conditional line whose two control points are the same point");
            }
        }
    }
}

} // namespace spanrel
