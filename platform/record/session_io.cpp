/*
 * Reads a session file whole, and writes one key by key so that the file is complete after each
 * successful Add. A writer goes through Claim, Begin and then Add. `end_` is the offset of the end
 * line: Add writes the new key over it and puts the end line back behind the key.
 */
#include "platform/record/session_io.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <unistd.h>

#include "platform/os/read_file.h"
#include "platform/os/write_all.h"

namespace platform {

bool ReadSessionFile(const std::string& path, std::vector<SessionKey>& keys, std::string& error) {
  // Cleared here as well as in ParseSession, which is not reached when the read fails.
  keys.clear();
  const std::string refused = "cannot play " + path + ": ";
  std::string text;
  std::string reason;
  if (!ReadPlainFile(path, kMaxSessionBytes, text, reason)) {
    error = refused + reason;
    return false;
  }
  SessionError fault;
  if (ParseSession(text, keys, fault)) return true;
  error = refused + DescribeSessionError(fault);
  return false;
}

// Until Begin succeeds the file holds no session, so one created by Claim is removed; after that
// it is kept and just closed.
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
  if (MakeFoldersFor(path, reason) && ClaimOutput(path, file_, reason)) return true;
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
  // Room for the longest key line and the end line, which go out in one write.
  char bytes[kMaxKeyLineBytes + kSessionEnd.size()];
  const char* name = names_ == nullptr ? nullptr : names_(key.code, scanCodes_.IsScanCode(key.code));
  const size_t length = FormatKeyLine(key, name, bytes);
  std::memcpy(bytes + length, kSessionEnd.data(), kSessionEnd.size());
  if (!WriteAt(end_, bytes, length + kSessionEnd.size(), error)) {
    // Back to the keys before, with their end line; a device or a link to
    // one cannot be cut, and what it holds is no file.
    broken_ = true;
    // `end_` has not moved yet, so cutting there drops whatever part of the new key was written.
    if (ftruncate(file_.fd, end_) == 0) {
      std::string ignored;
      WriteAt(end_, kSessionEnd.data(), kSessionEnd.size(), ignored);
    }
    return false;
  }
  // Moves past the key line alone: "0 49  # 1" and its newline add 10, and the next key starts
  // where the end line now stands.
  end_ += static_cast<off_t>(length);
  lastMs_ = key.ms;
  return true;
}

bool SessionWriter::WriteAt(off_t at, const char* bytes, size_t length, std::string& error) {
  const int failure = WriteAll(file_.fd, bytes, length, {.at = at});
  if (failure != 0) error = Failure(std::strerror(failure));
  return failure == 0;
}

std::string SessionWriter::Failure(const std::string& reason) const {
  return "cannot write the session file " + path_ + ": " + reason;
}

}  // namespace platform
