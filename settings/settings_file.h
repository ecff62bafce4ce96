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

// Replaces the file with the sheet's content in one step: the content goes to
// a new file beside it, which is flushed to disk and renamed over the old one.
// A symbolic link is followed and stays in place, unless another user planted
// it in a shared directory (FileOps::resolve): then nothing is saved. An
// existing file keeps its permissions (and its owner where this process may
// set it), the new file being readable by nobody else until it has them; a
// new one gets 0666 less the umask. A read-only file or anything other than
// an ordinary file under that name is not replaced. Where the directory
// takes no new file, has no room for one (ENOSPC, EDQUOT) or refuses the
// rename (EACCES, EPERM) but the file may be written, and where the file has
// other names too (hard links), an access list or extended attributes, it is
// rewritten in place (in_place_save.h). Leftovers of saves that were killed
// are removed first (temporary_file.h); another save at the same moment
// never makes this one fail. On failure the old file is left as it was, no
// temporary file remains, and FatalError carries the message; a kill at any
// point leaves the old sheet or the new one.
void saveSettings(const WeightSheet& sheet, const SettingsFile& file);

}  // namespace balanzo
