#include "platform/record/session_io.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// At most `most` bytes of the open file, and one more where it has them,
// read a piece at a time: the text takes the memory of what the file holds,
// not of the largest file allowed.
bool ReadAtMost(int fd, size_t most, std::string& text, std::string& error) {
  constexpr size_t kPiece = 64 * 1024;
  text.clear();
  char piece[kPiece];
  while (text.size() <= most) {
    const ssize_t chunk = read(fd, piece, std::min(kPiece, most + 1 - text.size()));
    if (chunk < 0 && errno == EINTR) continue;
    if (chunk < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (chunk == 0) break;
    text.append(piece, static_cast<size_t>(chunk));
  }
  return true;
}

}  // namespace

bool ReadSessionFile(const std::string& path, std::vector<SessionKey>& keys, std::string& error) {
  keys.clear();
  const std::string refused = "cannot play " + path + ": ";
  // O_NONBLOCK: a named pipe of that name is opened without waiting for a
  // writer, and then refused as no plain file.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = refused + std::strerror(errno);
    return false;
  }
  struct stat info {};
  std::string text;
  std::string reason;
  if (fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = "not a plain file";
  } else if (static_cast<uintmax_t>(info.st_size) <= kMaxSessionBytes) {
    // The size may still change while it is read: the parser holds the
    // limit over what was read.
    ReadAtMost(fd, kMaxSessionBytes, text, reason);
  }
  close(fd);
  if (reason.empty() && static_cast<uintmax_t>(info.st_size) > kMaxSessionBytes) {
    text.clear();
    reason = "larger than " + std::to_string(kMaxSessionBytes >> 20) + " MiB";
  }
  if (!reason.empty()) {
    error = refused + reason;
    return false;
  }
  SessionError fault;
  if (ParseSession(text, keys, fault)) return true;
  error = refused + DescribeSessionError(fault);
  return false;
}

SessionWriter::~SessionWriter() {
  if (!begun_) {
    DiscardOutput(path_, file_);
  } else if (file_.fd >= 0) {
    close(file_.fd);
  }
}

bool SessionWriter::Claim(const std::string& path, std::string& error) {
  assert(file_.fd < 0);
  path_ = path;
  std::string reason;
  if (MakeFoldersFor(path, reason)) file_ = ClaimOutput(path, reason);
  if (file_.fd >= 0) return true;
  error = Failure(reason);
  return false;
}

bool SessionWriter::Begin(std::string& error) {
  std::string reason;
  if (!EmptyOutput(file_, reason)) {
    error = Failure(reason);
    return false;
  }
  std::string text(kSessionHeader);
  text += kSessionEnd;
  if (!WriteAt(0, text.data(), text.size(), error)) {
    DiscardOutput(path_, file_);
    return false;
  }
  begun_ = true;
  end_ = static_cast<off_t>(kSessionHeader.size());
  return true;
}

bool SessionWriter::Add(SessionKey key, std::string& error) {
  assert(begun_);
  if (broken_) {
    error = Failure("an earlier write failed");
    return false;
  }
  // The times of a file never go back, or the file would not be read.
  key.ms = std::clamp(key.ms, lastMs_, kMaxSessionMs);
  char bytes[kMaxKeyLineBytes + kSessionEnd.size()];
  const char* name = names_ == nullptr ? nullptr : names_(key.code, scanCodes_.IsScanCode(key.code));
  const size_t length = FormatKeyLine(key, name, bytes);
  std::memcpy(bytes + length, kSessionEnd.data(), kSessionEnd.size());
  if (!WriteAt(end_, bytes, length + kSessionEnd.size(), error)) {
    // Back to the keys before, with their end line; a device or a link to
    // one cannot be cut, and what it holds is no file.
    broken_ = true;
    if (ftruncate(file_.fd, end_) == 0) {
      std::string ignored;
      WriteAt(end_, kSessionEnd.data(), kSessionEnd.size(), ignored);
    }
    return false;
  }
  end_ += static_cast<off_t>(length);
  lastMs_ = key.ms;
  return true;
}

bool SessionWriter::WriteAt(off_t at, const char* bytes, size_t length, std::string& error) {
  while (length > 0) {
    const ssize_t written = pwrite(file_.fd, bytes, length, at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = Failure(written < 0 ? std::strerror(errno) : std::strerror(EIO));
      return false;
    }
    bytes += written;
    at += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

std::string SessionWriter::Failure(const std::string& reason) const {
  return "cannot write the session file " + path_ + ": " + reason;
}

}  // namespace platform
