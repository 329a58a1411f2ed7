// Helpers shared by the unit tests of the geometric phases.
#pragma once

#include <cctype>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/working_set.h"

namespace spanrel::test {

/// "(x, y, z)", for failure messages.
inline std::string text(const Point3& p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

/// Bit-exact equality of two points (so 0 and -0 count as equal, NaN as unequal).
inline bool same(const Point3& p, const Point3& q) {
    return p.x == q.x && p.y == q.y && p.z == q.z;
}

/// A polyline through `points` in order, the last being the closing point.
inline Polyline make_polyline(const std::vector<Point3>& points) {
    Polyline line;
    line.count = static_cast<int>(points.size()) - 1;
    line.points = points;
    return line;
}

/// Whether a conditional line is recorded on `slot`.
inline bool is_recorded(const CondLineStore& store, std::size_t slot) {
    const std::size_t k = store.first_recorded_from(slot);
    return k < store.recorded_count() && static_cast<std::size_t>(store.recorded_slot(k)) == slot;
}

/// The line recorded on `slot`, or an all-zero line.
inline CondLine cond_line_at(const CondLineStore& store, std::size_t slot) {
    return is_recorded(store, slot) ? store.recorded_line(store.first_recorded_from(slot))
                                    : CondLine{};
}

/// 1 for each slot of `store` with a recorded line, 0 for the others.
inline std::vector<int> recorded_flags(const CondLineStore& store) {
    std::vector<int> flags(store.size(), 0);
    for (std::size_t k = 0; k < store.recorded_count(); ++k) {
        flags[static_cast<std::size_t>(store.recorded_slot(k))] = 1;
    }
    return flags;
}

/// Whether two large texts (a surface file, a transcript) are the same, and
/// where they first differ when not: the byte, its line, and that line in
/// each, CR shown as \r; the whole texts are never printed.
inline testing::AssertionResult same_text(const std::string& actual, const std::string& expected) {
    if (actual == expected) {
        return testing::AssertionSuccess();
    }
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    const std::size_t line_start = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1;
    std::size_t line_number = 1;
    for (std::size_t k = 0; k < line_start; ++k) {
        line_number += expected[k] == '\n' ? 1 : 0;
    }
    const auto line_of = [line_start](const std::string& text) {
        if (line_start >= text.size()) {
            return std::string("(end of text)");
        }
        std::string line = text.substr(line_start, text.find('\n', line_start) - line_start);
        for (std::size_t k = line.find('\r'); k != std::string::npos; k = line.find('\r', k + 2)) {
            line.replace(k, 1, "\\r");
        }
        return line;
    };
    return testing::AssertionFailure()
           << "the texts differ at byte " << at << " (line " << line_number << "; " << actual.size()
           << " bytes against " << expected.size() << ")\n  actual:   " << line_of(actual)
           << "\n  expected: " << line_of(expected);
}

/// A test name made of the case's name: letters and digits kept, the rest '_'.
template <typename Case> std::string case_name(const testing::TestParamInfo<Case>& param_info) {
    std::string name;
    for (const char ch : std::string(param_info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

} // namespace spanrel::test
