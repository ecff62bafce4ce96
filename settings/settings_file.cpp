#include "settings/settings_file.h"

#include <array>
#include <cerrno>
#include <string_view>

#include "core/program_errors.h"
#include "settings/field_reader.h"
#include "settings/settings_text.h"
#include "settings/whole_file_save.h"

namespace balanzo {

namespace {

constexpr char loadLocation[] = "loadSettings";

[[noreturn]] void failLoad(int error, FileStep step) {
  throw FatalError(fileErrorMessage(error, step), loadLocation);
}

// A file opened for reading, closed on every way out.
class ReadFile {
 public:
  ReadFile(FileOps& ops, const std::string& path) : ops_(ops) {
    const int error = ops.openForReading(path, file_);
    if (error != 0) {
      stopIfAsked(ops);  // the opening waited for another program, and gave up
      failLoad(error, FileStep::openForReading);
    }
  }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile() { ops_.close(file_); }

  // The next bytes, into `buffer`; empty at the end of the file. A request
  // to end stops the reading of a file however long.
  std::string_view read(char* buffer, std::size_t size) {
    for (;;) {
      stopIfAsked(ops_);
      std::size_t count = 0;
      const int error = ops_.read(file_, buffer, size, count);
      if (error == 0) return {buffer, count};
      if (error != EINTR) failLoad(error, FileStep::reading);
    }
  }

 private:
  FileOps& ops_;
  FileHandle file_ = kNoFile;
};

}  // namespace

bool settingsFileExists(const SettingsFile& settings) {
  FileInfo info;
  return settings.ops.inspect(settings.path, info) == 0 && info.exists && info.regular;
}

void readSettingsFile(WeightSheet& sheet, const SettingsFile& settings) {
  ReadFile file(settings.ops, settings.path);
  std::array<char, 4096> chunk{};
  // Read as the fields need it: bytes after the 17th field are never read.
  FieldReader reader([&file, &chunk] { return file.read(chunk.data(), chunk.size()); });
  readSettings(reader, sheet);
}

void saveSettings(const WeightSheet& sheet, const SettingsFile& settings) {
  saveWholeFile(settings.ops, settings.path, settingsText(sheet));
}

}  // namespace balanzo
