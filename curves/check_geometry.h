// The part check's rules for the shape of each drawing line: facets whose
// corners coincide or lie on one line, quads that cross, bend inwards or are
// not flat, lines and conditional lines whose points coincide, and the edge
// colour on a facet.
#pragma once

#include <vector>

#include "curves/check_lines.h"

namespace spanrel {

/// A corner angle under this many degrees, or over k_max_corner_degrees,
/// puts a facet's corners on one line.
inline constexpr double k_min_corner_degrees = 0.025;
inline constexpr double k_max_corner_degrees = 179.9;
/// The angle between the normals of a quad's two triangles (either way of
/// splitting it) above which it is not flat: a warning, then an error.
inline constexpr double k_quad_fold_warning_degrees = 1.0;
inline constexpr double k_quad_fold_error_degrees = 3.0;

/// The angle in degrees at corner `at` between the directions to `from`
/// and to `to`; 0 when either direction has no length.
double corner_degrees(const Point3& at, const Point3& from, const Point3& to);

/// The larger angle in degrees between the normals of the two triangles of
/// quad `q`, split along either diagonal.
double quad_fold_degrees(const std::array<Point3, 4>& q);

/// Findings about each usable line of types 2 to 5 on its own.
void check_geometry(const std::vector<CheckedLine>& lines, std::vector<CheckFinding>& findings);

} // namespace spanrel
