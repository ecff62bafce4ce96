/*
 * Wraps drawing the wait line in a callback, so nothing reaches the screen until that callback
 * runs.
 */
#include "screens/save_wait_notice.h"

#include <utility>

#include "screens/setup_tools_text.h"

namespace balanzo {

std::string waitText(const std::string& fileName) {
  return "  Waiting for another program to finish with " + fileName;
}

WaitNotice waitNotice(Console& console, int row, std::string fileName, bool* shown) {
  // The closure owns the name but only refers to console and *shown, so both must outlive it.
  return [&console, row, name = std::move(fileName), shown] {
    writeRow(console, row, waitText(name));
    console.present();
    if (shown != nullptr) *shown = true;
  };
}

}  // namespace balanzo
