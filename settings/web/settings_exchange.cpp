// The page's import of a settings file: the bytes a racer picked are read by
// the program's own loader before they may replace the stored file
// (settings_storage.js stores them).
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "settings/settings_text.h"
#include "sheet/weight_sheet.h"

// Reads `size` bytes as the settings file is read at start. Returns 0 when
// they hold a sheet; else the loader's message goes to `message` (cut to
// `capacity` - 1 bytes and ended by NUL) and its length is returned.
extern "C" EMSCRIPTEN_KEEPALIVE int balanzo_check_settings(const char* data, int size, char* message,
                                                          int capacity) {
  balanzo::WeightSheet sheet;
  const balanzo::Status read =
      balanzo::readSettingsText(std::string_view(data, static_cast<std::size_t>(size)), sheet);
  if (read.ok()) return 0;
  const std::string& text = read.message();
  const auto length = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(message, text.data(), length);
  message[length] = '\0';
  return static_cast<int>(length);
}
