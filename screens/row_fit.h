// Fitting a table row whose overflowed fields made it too long for the
// screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace balanzo {

// The row made to end by column `width` when it is longer: blanks are taken
// out of its runs of blanks between groups of other characters, one at a
// time from the widest run (the leftmost of equally wide ones), and every
// run keeps at least one blank. Leading blanks stay. A row that fits is
// returned as it is; a row that cannot fit even then comes back as short as
// it could be made.
std::string fitRow(std::string_view row, std::size_t width);

}  // namespace balanzo
