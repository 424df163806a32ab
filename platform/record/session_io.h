#pragma once
// Session files on disk (the format: session_file.h). The reader takes a
// file as outside input: only a plain file, never waiting to open it, at
// most kMaxSessionBytes of it. The writer keeps the file a whole session
// after every key, as the GIF recording is after every frame, under the
// same exclusive lock as the other recordings (output_file.h).

#include <string>
#include <vector>

#include "platform/record/output_file.h"
#include "platform/record/session_file.h"

namespace platform {

// The keys of the session file at `path`. On failure returns false, with
// `keys` empty and a one-line message that names the file (and the line,
// where the fault lies in one) in `error`.
bool ReadSessionFile(const std::string& path, std::vector<SessionKey>& keys, std::string& error);

// Writes a session file key by key. Each key goes out as its line and the
// end line after it, in one write over the end line before: a session
// killed at any moment, even by SIGKILL, leaves a whole file with every key
// written. Starting takes two steps, so that nothing in the file changes
// before every recording of the session has its lock.
class SessionWriter {
 public:
  // `names` gives the comments beside the codes; nullptr for none.
  explicit SessionWriter(KeyNamer names = nullptr) : names_(names) {}
  // Closes the file. One claimed and never begun is left as it was, and
  // removed where the claim created it.
  ~SessionWriter();
  SessionWriter(const SessionWriter&) = delete;
  SessionWriter& operator=(const SessionWriter&) = delete;

  // Opens the file at `path`, making its missing folders and the file where
  // missing, and takes its lock; changes nothing in it. False, with a
  // one-line message (saying so where another armsim is writing it).
  bool Claim(const std::string& path, std::string& error);
  // Empties the claimed file and writes a session of no keys into it.
  bool Begin(std::string& error);
  // Adds a key. False where the write fails: the file is then cut back to
  // the keys before it, and takes no more.
  bool Add(SessionKey key, std::string& error);

 private:
  bool WriteAt(off_t at, const char* bytes, size_t length, std::string& error);
  std::string Failure(const std::string& reason) const;

  KeyNamer names_;
  std::string path_;
  OutputFile file_;
  bool begun_ = false;
  bool broken_ = false;  // a write failed
  off_t end_ = 0;        // where the end line begins
  int64_t lastMs_ = 0;
  ScanCodes scanCodes_;
};

}  // namespace platform
