#include "platform/session/font_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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

}  // namespace platform
