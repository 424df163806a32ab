#pragma once
// The browser build's files: a file system in the program's memory, behind
// the C library's own calls (open, read, pwrite, stat, mkdir, unlink...), so
// that every room reads and writes its files there as it does on disk, with
// the same errors. It holds plain files and folders, no links, no devices,
// and everything in it may be read and written; the working folder is "/".
// Standard output and standard error go to the page, a line at a time.
//
// The build puts the files that the program reads at start-up (the fonts)
// into it as data (kEmbeddedFiles); the page puts and takes the others (the
// session to play, the session file and the GIF written) through the calls
// below.

#include <cstddef>

namespace platform {

// A file that is there from the start, at its absolute path, its folders
// with it. The build writes the table.
struct EmbeddedFile {
  const char* path;
  const unsigned char* bytes;
  size_t size;
};
extern const EmbeddedFile kEmbeddedFiles[];
extern const size_t kEmbeddedFileCount;

}  // namespace platform

extern "C" {

// Writes the file at `path` whole, as open(O_WRONLY | O_CREAT | O_TRUNC)
// and write do: 0, else the errno value of the failure.
int armsim_file_write(const char* path, const unsigned char* bytes, size_t length);
// The size of the plain file at `path`, else the errno value of the failure,
// negated.
long armsim_file_size(const char* path);
// The bytes of the plain file at `path`, valid until the file next changes;
// nullptr where it is no plain file.
const unsigned char* armsim_file_bytes(const char* path);

}  // extern "C"
