// A spanrel surface file read back for a part, tidied as the library wants
// it: facets without area (identical or collinear corners) left out, a
// conditional line written once however often the file repeats it, -0 as 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "driver/working_set.h"

namespace spanrel {

/// One triangle or quad of a strip, corners in the order spanrel wrote them.
struct StripFacet {
    Point3 at[4];
    int corners = 3;
    std::vector<std::string> fields; ///< the corners' numbers as written, 3 per corner
    std::string colour;
};

/// One conditional line of a strip.
struct StripConditional {
    Point3 at[4]; ///< the two ends, then the two control points
    std::vector<std::string> fields;
    std::string colour;
};

/// A surface file, tidied.
struct Strip {
    std::string name; ///< as given on the command line
    std::vector<StripFacet> facets;
    std::vector<StripConditional> conditionals;
    int without_area = 0;       ///< facets left out: identical or collinear corners
    int quads_as_triangles = 0; ///< quads with one corner on a line, written as triangles
    int repeated = 0;           ///< conditional lines and facets left out as repeats
    int unusable = 0;           ///< conditional lines left out: identical ends or controls
    int minus_zero = 0;         ///< numbers -0 written as 0
};

/// Reads `text`, the surface file `name`; false with `message` when it
/// holds a line that is not a triangle, quad or conditional line of a
/// surface file, or no facets.
bool read_strip(std::string_view text, const std::string& name, Strip& strip, std::string& message);

/// The angle at corner `b` of the corners a, b, c in degrees; NaN when two
/// of them coincide.
double corner_angle(const Point3& a, const Point3& b, const Point3& c);

/// The corners a, b, c cover no area: two lie on one point, or the angle at
/// one of them is under 0.025 or over 179.9 degrees.
bool no_area(const Point3& a, const Point3& b, const Point3& c);

} // namespace spanrel
