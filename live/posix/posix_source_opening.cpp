/*
 * Chooses the kind of source for a name and puts a failed open's errno into words. A TCP name is
 * recognised before stat(), since it is no path; for the rest the file's type decides, and a type
 * that cannot be read as a stream of lines, such as a directory, ends in a FatalError.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <grp.h>

#include "core/program_errors.h"
#include "live/posix/posix_sources.h"
#include "live/source_opening.h"
#include "live/tcp_address.h"

namespace balanzo {

std::string openFailure(const std::string& path, int error) {
  if (error == ENOENT || error == ENXIO || error == ENODEV) return path + ": no such device";
  if (error == EACCES || error == EPERM) {
    std::string group = "dialout";
    struct stat info {};
    // The default group name stays when stat() fails, the path is no character device, or its
    // group id has no name.
    if (::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) {
      if (const struct group* owner = ::getgrgid(info.st_gid); owner != nullptr && owner->gr_name != nullptr) {
        group = owner->gr_name;
      }
    }
    return path + ": permission denied (serial devices belong to the " + group +
           " group: sudo usermod -a -G " + group + " $USER, then log in again)";
  }
  if (error == EBUSY) return path + ": the device is busy (another program has it open)";
  return path + ": " + std::strerror(error);
}

std::unique_ptr<ReadingSource> openReadingSource(const std::string& source, const SourceSettings& settings,
                                                 const Clock& clock) {
  if (isTcpSource(source)) return openTcpSource(source, clock);
  struct stat info {};
  // stat() follows symbolic links, so a link to a serial device opens as the device.
  if (::stat(source.c_str(), &info) != 0) throw FatalError(openFailure(source, errno), {}, kFailureStatus);
  if (S_ISREG(info.st_mode)) return openFileSource(source, clock);
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return openDeviceSource(source, settings.baud, clock);
  throw FatalError(source + ": not a serial device, FIFO or file", {}, kFailureStatus);
}

}  // namespace balanzo
