// The decimal scanner's exact reader on its own, for tests that hold the
// quick paths of scan_decimal against it.
#pragma once

#include <string_view>

#include "driver/number_text.h"

namespace spanrel {

/// Reads `text` as scan_decimal does (the same characters, value and status),
/// always on the exact decimal digits, however many: slower, and the
/// reference the quick ways must agree with bit for bit.
DecimalScan scan_decimal_exactly(std::string_view text);

} // namespace spanrel
