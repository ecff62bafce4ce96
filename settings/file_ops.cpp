/*
 * Cuts paths at their last slash, turns a pending stop request into a ProgramExit exception, and
 * picks the message for an errno value by the step that failed.
 */
#include "settings/file_ops.h"

#include <cerrno>

#include "core/program_errors.h"

namespace balanzo {

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a.ini" the slash is at 0, and the general case below would return an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string besideFile(const std::string& path, const std::string& name) {
  const std::size_t slash = path.rfind('/');
  // Keeping the slash lets "/a.ini" and "b" give "/b" without a root case.
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

void stopIfAsked(FileOps& ops) {
  if (const int status = ops.stopStatus(); status != 0) throw ProgramExit{status};
}

const char* fileErrorMessage(int error, FileStep step) {
  switch (error) {
    case ENOENT:
      if (step == FileStep::openForReading) return "File not found";
      break;
    case EMFILE:
    case ENFILE:
      return "Too many files";
#if EWOULDBLOCK != EAGAIN
    // Where both names share one value, a second label for it would not compile.
    case EWOULDBLOCK:
#endif
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
    case ENOLCK:
      return "Permission denied";
    case EFBIG:  // beyond the file-size limit of the process
      if (step == FileStep::writing) return "Disk full";
      break;
    case ENOSPC:
#ifdef EDQUOT  // not on Windows
    case EDQUOT:
#endif
      if (step == FileStep::writing) return "Disk full";
      if (step == FileStep::creating) return "Too many files";
      break;
    default:
      break;
  }
  return "Path/File access error";
}

}  // namespace balanzo
