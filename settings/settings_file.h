// The settings file balanzo.ini in the current directory: its presence, its
// reading and its saving. Nothing of the file stays in memory between calls.
#pragma once

#include <string>
#include <utility>

#include "settings/file_ops.h"
#include "settings/file_turn.h"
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

// balanzo.ini's load and save are where a failed Status (status.h) ends the
// program: each throws FatalError with the status's message (endOnFailure),
// and ProgramExit as soon as FileOps::stopStatus asks the program to end.

// Fills the sheet from the file (opened for reading only, without a lock;
// never changed), reading only as far as the 17th field: a longer old tail
// that an in-place save left after it (in_place_save.h) is never read.
void readSettingsFile(WeightSheet& sheet, const SettingsFile& file);

// Replaces the file with the sheet's text (settings_text.h) in one step, as
// saveWholeFile (whole_file_save.h) saves any file; a kill at any point
// leaves the old sheet or the new one. `notice` is told when the save has
// waited long for another program's turn.
void saveSettings(const WeightSheet& sheet, const SettingsFile& file, const WaitNotice& notice = {});

}  // namespace balanzo
