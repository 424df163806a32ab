#include "platform/os/read_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A file descriptor closed when it goes out of scope.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
};

// At most `most` bytes of the open file, and one more where it has them,
// read a piece at a time.
bool ReadAtMost(int fd, size_t most, std::string& text, std::string& reason) {
  constexpr size_t kPiece = 64 * 1024;
  char piece[kPiece];
  while (text.size() <= most) {
    const ssize_t got = read(fd, piece, std::min(kPiece, most + 1 - text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = std::string("cannot be read: ") + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    text.append(piece, static_cast<size_t>(got));
  }
  return true;
}

}  // namespace

std::string BytesInWords(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool ReadPlainFile(const std::string& path, size_t most, std::string& text, std::string& reason) {
  text.clear();
  // O_NONBLOCK: a named pipe of that name is opened without waiting for a
  // writer, and then refused as no plain file.
  const OpenFile file = {open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(file.fd, &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    reason = "not a plain file";
    return false;
  }
  // The size may still change while the file is read: what was read is
  // held to the limit too.
  const bool larger = static_cast<uintmax_t>(info.st_size) > most;
  if (!larger && !ReadAtMost(file.fd, most, text, reason)) {
    text.clear();
    return false;
  }
  if (larger || text.size() > most) {
    text.clear();
    reason = "larger than " + BytesInWords(most);
    return false;
  }
  return true;
}

}  // namespace platform
