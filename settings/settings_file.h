// The settings file balanzo.ini in the current directory: its presence, its
// reading and its saving. Nothing of the file stays in memory between calls.
#pragma once

#include <string>
#include <utility>

#include "settings/file_ops.h"
#include "sheet/weight_sheet.h"

namespace balanzo {

inline constexpr char settingsFileName[] = "balanzo.ini";

// The settings file: its path (balanzo.ini in the current directory unless
// told otherwise) and the file operations that reach it.
struct SettingsFile {
  SettingsFile(FileOps& fileOps, std::string filePath = settingsFileName)  // NOLINT: a FileOps alone will do
      : ops(fileOps), path(std::move(filePath)) {}
  FileOps& ops;
  std::string path;
};

// True only for an ordinary file (a symbolic link to one counts); opens
// nothing.
bool settingsFileExists(const SettingsFile& file);

// Fills the sheet from the file (opened for reading only, without a lock;
// never changed), reading only as far as the 17th field. Throws FatalError
// with the message of the failure, and ProgramExit as soon as
// FileOps::stopStatus asks the program to end.
void readSettingsFile(WeightSheet& sheet, const SettingsFile& file);

// Replaces the file with the sheet's text (settings_text.h) in one step, as
// saveWholeFile (whole_file_save.h) saves any file; a kill at any point
// leaves the old sheet or the new one.
void saveSettings(const WeightSheet& sheet, const SettingsFile& file);

}  // namespace balanzo
