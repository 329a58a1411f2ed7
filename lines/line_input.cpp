#include "lines/line_input.h"

#include <istream>
#include <ostream>

namespace spanrel {

bool read_polyline(int file_number, std::istream& /*file*/, const RunOptions& /*options*/,
                   WorkingSet& /*work*/, Polyline& line, std::ostream& console) {
    console << "\nRead Line File " << file_number << "...\n";
    line.count = 0;
    console << line.count << " Lines in Line file " << file_number << "\n";
    return true;
}

} // namespace spanrel
