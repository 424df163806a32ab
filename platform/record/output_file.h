#pragma once
// Opening the files that armsim writes. Each is held under an exclusive lock
// (flock) for as long as armsim writes it, taken before anything in it
// changes, so that a second armsim writing the same file is refused and the
// first one's is left alone. A file that was there before is emptied and
// written in place (its links, rights and owner stay); one created here is
// removed again where writing it fails.

#include <string>

namespace platform {

struct OutputFile {
  int fd = -1;           // -1: not open
  bool created = false;  // there was no file at the path before
};

// Why another armsim holds a file or folder, as the end of a message.
constexpr const char* kInUse = "another armsim is writing it";

// Opens the file at `path`, creating it where missing, and takes its lock,
// changing nothing in it; false, with the reason in `error` (kInUse where
// another process holds the lock) and `file` not open, where either fails.
bool ClaimOutput(const std::string& path, OutputFile& file, std::string& error);
// Empties a claimed file. A device, or a link to one, is written as it is.
bool EmptyOutput(const OutputFile& file, std::string& error);
// ClaimOutput, then EmptyOutput: a file to write from its start.
bool OpenOutput(const std::string& path, OutputFile& file, std::string& error);

// After a failed write: closes the file (where still open) and removes it
// where it was created here; a file that was there before stays.
void DiscardOutput(const std::string& path, OutputFile& file);

// Takes the exclusive lock on an open file or folder, never waiting: false,
// with the reason (kInUse where another process holds it), where it cannot.
bool LockForWriting(int fd, std::string& error);

// Creates every missing folder along `path`, `path` itself included; false,
// with a message naming the folder that could not be made.
bool MakeFolders(const std::string& path, std::string& error);
// Creates every missing folder that would hold the file at `path`.
bool MakeFoldersFor(const std::string& path, std::string& error);

}  // namespace platform
