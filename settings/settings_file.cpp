/*
 * Connects the sheet to its file: loading pulls chunks through ReadFile into a FieldReader, saving
 * hands the finished text to saveWholeFile, and endOnFailure turns a failed Status from either
 * into an exception.
 */
#include "settings/settings_file.h"

#include <array>

#include "settings/field_reader.h"
#include "settings/read_file.h"
#include "settings/status.h"
#include "settings/settings_text.h"
#include "settings/whole_file_save.h"

namespace balanzo {

bool settingsFileExists(const SettingsFile& settings) {
  FileInfo info;
  // A failed inspection counts as no file.
  return settings.ops.inspect(settings.path, info) == 0 && info.exists && info.regular;
}

void readSettingsFile(WeightSheet& sheet, const SettingsFile& settings) {
  constexpr char location[] = "loadSettings";
  ReadFile file(settings.ops, settings.path);
  endOnFailure(file.opened(), location);
  // Each refill reuses this buffer, so bytes of an earlier chunk do not outlast the next read.
  std::array<char, 4096> chunk{};
  // Read as the fields need it: bytes after the 17th field are never read.
  FieldReader reader(
      [&file, &chunk](std::string_view& bytes) { return file.read(chunk.data(), chunk.size(), bytes); });
  endOnFailure(readSettings(reader, sheet), location);
}

void saveSettings(const WeightSheet& sheet, const SettingsFile& settings, const WaitNotice& notice) {
  endOnFailure(saveWholeFile(settings.ops, settings.path, settingsText(sheet), notice), "saveSettings");
}

}  // namespace balanzo
