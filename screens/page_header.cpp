/*
 * Prints the banner from wherever the cursor stands, so the screen must be cleared first.
 */
#include "screens/page_header.h"

#include <string>

#include "core/version.h"

namespace balanzo {

void drawPageHeader(Console& console) {
  console.printLine("                         Software by HALVERN");
  console.printLine("                            BALANZO v" + std::string(kVersion));
  console.printLine("");
}

}  // namespace balanzo
