#pragma once
// Opening the files that armsim writes: a file that was there before is
// emptied and written in place (its links, rights and owner stay), one
// created here is removed again where writing it fails.

#include <string>

namespace platform {

struct OutputFile {
  int fd = -1;           // -1: could not be opened
  bool created = false;  // there was no file at the path before
};

// Creates the file at `path`, or empties the one there; fd -1, with the
// reason in `error`, where neither can be done.
OutputFile OpenOutput(const std::string& path, std::string& error);

// After a failed write: closes the file (where still open) and removes it
// where it was created here; a file that was there before stays.
void DiscardOutput(const std::string& path, OutputFile& file);

}  // namespace platform
