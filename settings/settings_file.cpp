#include "settings/settings_file.h"

#include <array>

#include "settings/field_reader.h"
#include "settings/read_file.h"
#include "settings/settings_text.h"
#include "settings/whole_file_save.h"

namespace balanzo {

bool settingsFileExists(const SettingsFile& settings) {
  FileInfo info;
  return settings.ops.inspect(settings.path, info) == 0 && info.exists && info.regular;
}

void readSettingsFile(WeightSheet& sheet, const SettingsFile& settings) {
  ReadFile file(settings.ops, settings.path, "loadSettings");
  std::array<char, 4096> chunk{};
  // Read as the fields need it: bytes after the 17th field are never read.
  FieldReader reader([&file, &chunk] { return file.read(chunk.data(), chunk.size()); });
  readSettings(reader, sheet);
}

void saveSettings(const WeightSheet& sheet, const SettingsFile& settings) {
  saveWholeFile(settings.ops, settings.path, settingsText(sheet));
}

}  // namespace balanzo
