/*
 * Takes an output path for one writer at a time and makes the folders it needs. Claiming opens and
 * locks the file with its contents untouched; emptying comes only after the lock is held, so a
 * refused claim leaves another process's output intact. OutputFile carries the descriptor and
 * whether the claim created the file, which decides if discarding removes it.
 */
#include "platform/record/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool ClaimOutput(const std::string& path, OutputFile& file, std::string& error) {
  file = {};
  file.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Stays false where the second open finds an existing file, so that DiscardOutput does not
  // unlink it.
  file.created = file.fd >= 0;
  // Never O_TRUNC here: the file may be another armsim's, still being written.
  if (file.fd < 0 && errno == EEXIST) file.fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (file.fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!LockForWriting(file.fd, error)) {
    close(file.fd);
    // Created here, and yet taken by another armsim since: it is theirs now.
    file = {};
    return false;
  }
  return true;
}

bool EmptyOutput(const OutputFile& file, std::string& error) {
  struct stat info {};
  if (fstat(file.fd, &info) != 0) {
    error = std::strerror(errno);
    return false;
  }
  // Devices and pipes have no length to cut, so they pass as they are.
  if (!S_ISREG(info.st_mode) || info.st_size == 0) return true;
  if (ftruncate(file.fd, 0) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

bool OpenOutput(const std::string& path, OutputFile& file, std::string& error) {
  if (!ClaimOutput(path, file, error)) return false;
  if (EmptyOutput(file, error)) return true;
  DiscardOutput(path, file);
  return false;
}

void DiscardOutput(const std::string& path, OutputFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.created) unlink(path.c_str());
  file.created = false;
}

bool LockForWriting(int fd, std::string& error) {
  int locked = 0;
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting; only an
  // interrupted call is repeated.
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return true;
  error = errno == EWOULDBLOCK ? kInUse : std::strerror(errno);
  return false;
}

bool MakeFolders(const std::string& path, std::string& error) {
  // Starting at 1 keeps a leading slash from giving an empty prefix: "/a/b" makes "/a", then
  // "/a/b".
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string prefix = path.substr(0, at);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create " + prefix + ": " + std::strerror(errno);
      return false;
    }
  }
  // A file of that name was there: mkdir said EEXIST.
  struct stat info {};
  const int reason = stat(path.c_str(), &info) != 0 ? errno : S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (reason != 0) error = "cannot create " + path + ": " + std::strerror(reason);
  return reason == 0;
}

bool MakeFoldersFor(const std::string& path, std::string& error) {
  const size_t slash = path.find_last_of('/');
  // A bare file name or one directly under the root needs no folder made.
  if (slash == std::string::npos || slash == 0) return true;
  return MakeFolders(path.substr(0, slash), error);
}

}  // namespace platform
