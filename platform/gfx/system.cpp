#include "platform/gfx/system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

std::string FindFontFile(const std::string& folder, const char* file) {
  const std::string local = folder.empty() ? file : folder + "/" + file;
  // A folder or a pipe of that name is no font: it is passed over, as a
  // missing file is.
  struct stat info {};
  if (stat(local.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return local;
  return std::string(kSystemFontFolder) + "/" + file;
}

bool LoadFont(const std::string& path, Font& font, std::string& error) {
  // The folder may be anybody's: only a plain file is read, and opening
  // never waits (on a named pipe, say).
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    error = "not a plain file";
    return false;
  }
  // One byte more than allowed tells an oversized file from a full one.
  std::string text(kMaxFontFileBytes + 1, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t chunk = read(fd, text.data() + got, text.size() - got);
    if (chunk < 0 && errno == EINTR) continue;
    if (chunk < 0) {
      error = std::string("cannot be read: ") + std::strerror(errno);
      close(fd);
      return false;
    }
    if (chunk == 0) break;
    got += static_cast<size_t>(chunk);
  }
  close(fd);
  text.resize(got);
  return ParseFont(text, font, error);
}

namespace {

// The folder that holds `path`, as written: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  const size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  const size_t folderEnd = path.find_last_not_of('/', slash);
  return folderEnd == std::string::npos ? "/" : path.substr(0, folderEnd + 1);
}

// Why nothing new can be made at `path`, with the folders missing along it
// made first: the nearest one that is there must be a folder that can be
// written. 0 where it can.
int WhyNothingNewAt(const std::string& path) {
  std::string folder = FolderOf(path);
  for (;;) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return ENOTDIR;
      return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT || folder == "." || folder == "/") return errno;
    folder = FolderOf(folder);
  }
}

bool Explain(int why, std::string& reason) {
  if (why != 0) reason = std::strerror(why);
  return why == 0;
}

}  // namespace

bool CanWriteFile(const std::string& path, std::string& reason) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Explain(errno == ENOENT ? WhyNothingNewAt(path) : errno, reason);
  if (S_ISDIR(info.st_mode)) return Explain(EISDIR, reason);
  return Explain(access(path.c_str(), W_OK) == 0 ? 0 : errno, reason);
}

bool CanRecordInto(const std::string& folder, std::string& reason) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return Explain(errno == ENOENT ? WhyNothingNewAt(folder) : errno, reason);
  if (!S_ISDIR(info.st_mode)) return Explain(ENOTDIR, reason);
  return Explain(access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno, reason);
}

}  // namespace platform
