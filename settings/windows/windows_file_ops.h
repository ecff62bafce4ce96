// The file operations of a Windows host: the Win32 file API, binary always
// (no text-mode translation of CR LF or Ctrl-Z), a save's temporary file
// made with CREATE_NEW, made durable with FlushFileBuffers and moved over
// the old file with MoveFileExW (replace, write-through). Windows errors are
// mapped onto the errno values the POSIX operations give for the same cause,
// so that fileErrorMessage gives the same messages.
#pragma once

#include "settings/file_ops.h"

namespace balanzo {

class WindowsFileOps : public FileOps {
 public:
  int resolve(const std::string& path, std::string& target) override;
  int inspect(const std::string& path, FileInfo& info) override;
  int checkWritable(const std::string& path) override;
  int listDirectory(const std::string& directory, std::vector<std::string>& names) override;
  int openForReading(const std::string& path, FileHandle& file) override;
  int openForUpdate(const std::string& path, FileHandle& file) override;
  int createExclusive(const std::string& path, NewFileAccess access, FileHandle& file) override;
  int openOwnFile(const std::string& path, FileHandle& file) override;
  int read(FileHandle file, char* data, std::size_t size, std::size_t& count) override;
  int write(FileHandle file, const char* data, std::size_t size, std::size_t& written) override;
  int seek(FileHandle file, std::uint64_t offset) override;
  int resize(FileHandle file, std::uint64_t length) override;
  int sync(FileHandle file) override;
  int close(FileHandle file) override;
  int lockExclusive(FileHandle file) override;
  int isFileAt(FileHandle file, const std::string& path, bool& same) override;
  int setOwner(FileHandle file, const FileAccess& access) override;
  int setGroup(FileHandle file, const FileAccess& access) override;
  int setPermissions(FileHandle file, const FileAccess& access) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int syncDirectory(const std::string& directory) override;
};

// The errno value of a Windows error (GetLastError): sharing and lock
// violations EBUSY ("Permission denied"), no room ENOSPC ("Disk full"), no
// handle left EMFILE ("Too many files"), a missing file or folder ENOENT,
// a name taken EEXIST, access refused EACCES; anything else EIO.
int errnoOfWindowsError(unsigned long error);

}  // namespace balanzo
