#include "screens/page_header.h"

namespace balanzo {

void drawPageHeader(Console& console) {
  console.printLine("                         Software by HALVERN");
  console.printLine("                            BALANZO v1.0");
  console.printLine("");
}

}  // namespace balanzo
