// The few file-system operations that loading and saving the settings file
// use, behind an interface so that tests can make any one of them fail and
// each platform supplies its own (posix/, windows/ and web/ beside this
// file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace balanzo {

// An open file, as the platform names it (a descriptor, a handle).
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Who owns a file and who may do what with it, as the host records it. Only
// the FileOps that filled it in gives it meaning; a save copies it from the
// old file to the new one.
struct FileAccess {
  std::uint32_t permissions = 0;  // POSIX: the mode bits 07777
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
};

struct FileInfo {
  bool exists = false;    // an entry is there (symbolic links followed)
  bool regular = false;   // and it is an ordinary file
  bool readOnly = false;  // marked so that nobody may write it
  bool linked = false;    // other names (hard links) refer to the same file
  bool extended = false;  // it carries an access list or extended attributes
  // Its directory lets anybody put names in it and remove only their own
  // (POSIX: sticky and world-writable), so another name may be another
  // user's.
  bool sharedDirectory = false;
  FileAccess access;
};

// Who may read a new file from its creation on.
enum class NewFileAccess {
  usual,      // POSIX: 0666 less the umask, as for any new file
  ownerOnly,  // POSIX: 0600, until the save gives it the old file's permissions
};

// The exit status the program is to end with at once (a terminating signal
// arrived: 128 and its number), or 0 to go on. Loads and saves ask it
// wherever they wait or read at length.
using StopStatus = std::function<int()>;

// Every operation returns 0 on success or the errno value of its failure
// (a platform without errno maps its own errors onto these values).
class FileOps {
 public:
  virtual ~FileOps() = default;

  // The path of the file that `path` names: the target of a symbolic link,
  // else `path` itself (also when nothing is there). A link in a directory
  // that others may write to is followed only as the system's own rule for
  // shared directories would (POSIX: a sticky, world-writable directory
  // whose owner is not the link's, and a link of another user: EACCES).
  virtual int resolve(const std::string& path, std::string& target) = 0;
  // Follows symbolic links; a missing entry is a success with exists false.
  virtual int inspect(const std::string& path, FileInfo& info) = 0;
  // Whether this process may write the file (for its user and file system).
  virtual int checkWritable(const std::string& path) = 0;
  // The names in a directory ("." and ".." left out).
  virtual int listDirectory(const std::string& directory, std::vector<std::string>& names) = 0;

  // An existing ordinary file opened for reading only, without any lock.
  // Symbolic links are followed. Anything but an ordinary file (a FIFO, a
  // device) is refused with EACCES without waiting for it. Where another
  // program makes the opening wait (POSIX: its lease being broken), it waits,
  // but gives up with ECANCELED once stopStatus() tells the program to end.
  virtual int openForReading(const std::string& path, FileHandle& file) = 0;
  // An existing ordinary file opened for reading and writing, its content
  // kept; as openForReading, but a symbolic link at `path` is refused, not
  // followed. Saves that open it so take turns (openInTurn in file_turn.h
  // waits for the turn): POSIX: an advisory lock on the file, EWOULDBLOCK at
  // once while another save holds it, or the error of a lock that cannot be
  // had at all; Windows: the file is not shared for writing, so another
  // save's opening fails with EBUSY meanwhile. Never waits for another
  // save. Nothing is written without the turn. A file with other names in a
  // shared directory (FileInfo::sharedDirectory) is refused with EACCES: one
  // of them may be another user's hard link to a file of their choosing.
  virtual int openForUpdate(const std::string& path, FileHandle& file) = 0;
  // A new file opened for writing; fails with EEXIST when the name is taken.
  virtual int createExclusive(const std::string& path, NewFileAccess access, FileHandle& file) = 0;
  // An ordinary file that belongs to this process's user, opened for reading
  // without ever waiting and without following a symbolic link; EPERM for
  // any other kind of file or another user's, EWOULDBLOCK where the opening
  // would wait.
  virtual int openOwnFile(const std::string& path, FileHandle& file) = 0;

  // Reads up to `size` bytes; `count` 0 at the end of the file.
  virtual int read(FileHandle file, char* data, std::size_t size, std::size_t& count) = 0;
  // Writes up to `size` bytes at the file position; `written` tells how many
  // went.
  virtual int write(FileHandle file, const char* data, std::size_t size, std::size_t& written) = 0;
  // Moves the file position to `offset` from the start.
  virtual int seek(FileHandle file, std::uint64_t offset) = 0;
  // Cuts (or extends) the file to `length` bytes.
  virtual int resize(FileHandle file, std::uint64_t length) = 0;
  // Makes the content durable (on the disk itself, past any drive cache the
  // platform can flush).
  virtual int sync(FileHandle file) = 0;
  // The file handle is gone afterwards, whatever the result; so is its lock.
  virtual int close(FileHandle file) = 0;

  // An exclusive advisory lock on the open file, not waited for: EWOULDBLOCK
  // while another open file holds it. It goes with close(), and with the
  // process, however that ends.
  virtual int lockExclusive(FileHandle file) = 0;
  // Whether `path` still names the open file (false when it names another
  // file or nothing).
  virtual int isFileAt(FileHandle file, const std::string& path, bool& same) = 0;

  // Gives the file the owner and group of `access` (needs privileges on most
  // systems).
  virtual int setOwner(FileHandle file, const FileAccess& access) = 0;
  // Gives the file the group of `access` alone (POSIX: allowed to the file's
  // owner for a group the process belongs to).
  virtual int setGroup(FileHandle file, const FileAccess& access) = 0;
  // Gives the file the permissions of `access`.
  virtual int setPermissions(FileHandle file, const FileAccess& access) = 0;

  // Replaces `to` with `from` in one step; `from` may still be open.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  // Makes the directory's entries durable; a directory that cannot be opened
  // or a file system without that notion counts as done.
  virtual int syncDirectory(const std::string& directory) = 0;

  // The exit status the program is to end with now, or 0 (StopStatus); 0
  // unless the host's operations were given a way to know.
  virtual int stopStatus() { return 0; }
};

// The directory part of a path ("." for none), as listDirectory and
// syncDirectory take it.
std::string directoryOf(const std::string& path);

// `name` in the directory of `path` (the name alone for a path without one):
// the files that sit beside balanzo.ini.
std::string besideFile(const std::string& path, const std::string& name);

// Ends the load or save at once (throws ProgramExit) when ops.stopStatus()
// asks for it.
void stopIfAsked(FileOps& ops);

// The operations of the host system (made by the platform's own pair); main
// owns them for the whole run. `stop`, when given, is what stopStatus() asks.
std::unique_ptr<FileOps> makeHostFileOps(StopStatus stop = {});

// Where in an operation on the settings file a failure arose; the same
// errno value means different things at different steps.
enum class FileStep { openForReading, reading, creating, writing, other };

// The program's message for a failure of the host system: "File not found",
// "Too many files", "Disk full", "Permission denied" (a lock or sharing
// violation) or "Path/File access error" for everything else.
const char* fileErrorMessage(int error, FileStep step);

}  // namespace balanzo
