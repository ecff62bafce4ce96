// Saving one of the setup tools' files (their targets and car, the setups
// log) as safely as balanzo.ini: the whole new content replaces the old in
// one step, or the file is rewritten where it stands where the directory
// takes no new file.
#pragma once

#include <string>
#include <string_view>

#include "settings/file_ops.h"

namespace balanzo {

// Replaces the file at `path` with `content` by the settings file's own
// steps (settings/settings_file.h, saveSettings): a locked temporary file
// beside it, synced and renamed over it, the directory synced; in place for
// hard links, access lists, extended attributes and a directory that takes
// no new file; a symbolic link planted in a shared directory refused.
// Throws FatalError with the failure table's message, the old file left as
// it was.
//
// The same steps as saveSettings, written here over the settings layer's
// public parts until that layer offers them for any content (then this
// becomes a call of that).
void saveSetupFile(FileOps& ops, const std::string& path, std::string_view content);

// The whole content of an ordinary file, or nothing when there is none (no
// entry, or not an ordinary file). Throws FatalError when it cannot be read.
// Reads at most `limit` bytes ("Path/File access error" beyond).
bool readSetupFile(FileOps& ops, const std::string& path, std::string& content, std::size_t limit);

// The path of a file named `name` in the folder of `settingsPath`.
std::string besideSettingsFile(const std::string& settingsPath, const std::string& name);

}  // namespace balanzo
