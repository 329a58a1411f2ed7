// Sub-file names as LDraw matches them: case does not matter, '\' and '/'
// both separate folders.
#pragma once

#include <string>
#include <string_view>

namespace spanrel {

/// The name of a type-1 line in the form every lookup uses: white space
/// around it dropped, ASCII letters in lower case, '\' turned into '/'.
/// "S\3815S01.DAT" becomes "s/3815s01.dat".
std::string normalise_reference_name(std::string_view name);

/// ASCII letters in lower case, every other byte as it is.
std::string ascii_lower(std::string_view text);

} // namespace spanrel
