#include "settings/windows/windows_file_ops.h"

#include <windows.h>

#include <cerrno>

namespace balanzo {

namespace {

int lastError() { return errnoOfWindowsError(GetLastError()); }

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle fileOf(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

// Paths are UTF-8 in the program, UTF-16 for Windows.
std::wstring widePath(const std::string& path) {
  if (path.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
  return wide;
}

std::string narrowName(const wchar_t* name) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string narrow(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

int open(const std::string& path, DWORD access, DWORD share, DWORD disposition, FileHandle& file) {
  const HANDLE handle = CreateFileW(widePath(path).c_str(), access, share, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    file = kNoFile;
    return lastError();
  }
  file = fileOf(handle);
  return 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether other names (hard links) refer to the file too. Opened for its
// attributes alone and sharing everything, so that no other program's
// handle stands in the way; a file that cannot even be opened so counts as
// having one name.
bool hasOtherNames(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const bool linked = GetFileInformationByHandle(handle, &information) && information.nNumberOfLinks > 1;
  CloseHandle(handle);
  return linked;
}

// The attributes a save carries over to the new file.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// One call reads or writes at most 256 MiB, which a DWORD always holds.
DWORD chunkOf(std::size_t size) { return size > 0x10000000u ? 0x10000000u : static_cast<DWORD>(size); }

}  // namespace

int errnoOfWindowsError(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default: return EIO;
  }
}

// Not given `stop`: no opening waits here, and the console's own events are
// what ends the program on Windows.
std::unique_ptr<FileOps> makeHostFileOps(StopStatus) { return std::make_unique<WindowsFileOps>(); }

int WindowsFileOps::resolve(const std::string& path, std::string& target) {
  // The file API follows links itself; MoveFileExW replaces what the name
  // names.
  target = path;
  return 0;
}

int WindowsFileOps::inspect(const std::string& path, FileInfo& info) {
  info = {};
  const std::wstring wide = widePath(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const int error = lastError();
    return error == ENOENT ? 0 : error;
  }
  info.exists = true;
  info.regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  info.linked = info.regular && hasOtherNames(wide);
  info.access.permissions = attributes;
  return 0;
}

int WindowsFileOps::checkWritable(const std::string& path) {
  FileHandle file = kNoFile;
  const int error = open(path, GENERIC_WRITE, kShareAll, OPEN_EXISTING, file);
  if (error == 0) CloseHandle(handleOf(file));
  return error;
}

int WindowsFileOps::listDirectory(const std::string& directory, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(widePath(directory + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return lastError();
  do {
    const std::string name = narrowName(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  const DWORD end = GetLastError();
  FindClose(search);
  return end == ERROR_NO_MORE_FILES ? 0 : errnoOfWindowsError(end);
}

int WindowsFileOps::openForReading(const std::string& path, FileHandle& file) {
  return open(path, GENERIC_READ, kShareAll, OPEN_EXISTING, file);
}

int WindowsFileOps::openForUpdate(const std::string& path, FileHandle& file) {
  return open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, file);
}

int WindowsFileOps::createExclusive(const std::string& path, NewFileAccess, FileHandle& file) {
  // Shared for deleting: it is moved over the old file while still open.
  // Who may read it is the folder's inherited access, as for any new file.
  return open(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW, file);
}

int WindowsFileOps::openOwnFile(const std::string& path, FileHandle& file) {
  // Opening never waits here; a folder, a device or a link is not a file a
  // save left behind. Ownership is the folder's concern on Windows.
  file = kNoFile;
  const DWORD attributes = GetFileAttributesW(widePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastError();
  constexpr DWORD kNoFileOfOurs =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
  if ((attributes & kNoFileOfOurs) != 0) return EPERM;
  return openForReading(path, file);
}

int WindowsFileOps::read(FileHandle file, char* data, std::size_t size, std::size_t& count) {
  DWORD got = 0;
  count = 0;
  if (!ReadFile(handleOf(file), data, chunkOf(size), &got, nullptr)) return lastError();
  count = got;
  return 0;
}

int WindowsFileOps::write(FileHandle file, const char* data, std::size_t size, std::size_t& written) {
  DWORD wrote = 0;
  written = 0;
  if (!WriteFile(handleOf(file), data, chunkOf(size), &wrote, nullptr)) return lastError();
  written = wrote;
  return 0;
}

int WindowsFileOps::seek(FileHandle file, std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handleOf(file), to, nullptr, FILE_BEGIN) ? 0 : lastError();
}

int WindowsFileOps::resize(FileHandle file, std::uint64_t length) {
  if (const int error = seek(file, length); error != 0) return error;
  return SetEndOfFile(handleOf(file)) ? 0 : lastError();
}

int WindowsFileOps::sync(FileHandle file) { return FlushFileBuffers(handleOf(file)) ? 0 : lastError(); }

int WindowsFileOps::close(FileHandle file) {
  if (file == kNoFile) return 0;
  return CloseHandle(handleOf(file)) ? 0 : lastError();
}

int WindowsFileOps::lockExclusive(FileHandle file) {
  OVERLAPPED whole{};
  if (LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                 &whole)) {
    return 0;
  }
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : errnoOfWindowsError(error);
}

int WindowsFileOps::isFileAt(FileHandle file, const std::string& path, bool& same) {
  same = false;
  BY_HANDLE_FILE_INFORMATION open{};
  if (!GetFileInformationByHandle(handleOf(file), &open)) return lastError();
  const HANDLE named = CreateFileW(widePath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) {
    const int error = lastError();
    return error == ENOENT ? 0 : error;
  }
  BY_HANDLE_FILE_INFORMATION there{};
  const BOOL ok = GetFileInformationByHandle(named, &there);
  const int error = ok ? 0 : lastError();
  CloseHandle(named);
  if (error != 0) return error;
  same = open.dwVolumeSerialNumber == there.dwVolumeSerialNumber &&
         open.nFileIndexHigh == there.nFileIndexHigh && open.nFileIndexLow == there.nFileIndexLow;
  return 0;
}

int WindowsFileOps::setOwner(FileHandle, const FileAccess&) {
  // A new file takes the permissions its folder gives; there is no owner
  // to hand on.
  return 0;
}

int WindowsFileOps::setGroup(FileHandle, const FileAccess&) {
  return 0;  // nor a group
}

int WindowsFileOps::setPermissions(FileHandle file, const FileAccess& access) {
  FILE_BASIC_INFO basic{};  // times 0: left as they are
  const DWORD kept = access.permissions & kKeptAttributes;
  basic.FileAttributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(handleOf(file), FileBasicInfo, &basic, sizeof basic) ? 0 : lastError();
}

int WindowsFileOps::rename(const std::string& from, const std::string& to) {
  return MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : lastError();
}

int WindowsFileOps::remove(const std::string& path) {
  return DeleteFileW(widePath(path).c_str()) ? 0 : lastError();
}

int WindowsFileOps::syncDirectory(const std::string&) {
  // Windows has no such step: MOVEFILE_WRITE_THROUGH made the move durable.
  return 0;
}

}  // namespace balanzo
