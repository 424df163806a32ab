/*
 * Passes each call on to the C library through a pointer loaded at run time, handing back its
 * result unchanged.
 */
#include "bench/floor.h"

#include <cstring>
#include <unistd.h>

namespace bench {

namespace {

// Read anew at every call: the compiler cannot replace any by its own code.
void* (*volatile memsetOfTheLibrary)(void*, int, size_t) = std::memset;
void* (*volatile memcpyOfTheLibrary)(void*, const void*, size_t) = std::memcpy;
int (*volatile memcmpOfTheLibrary)(const void*, const void*, size_t) = std::memcmp;
ssize_t (*volatile pwriteOfTheLibrary)(int, const void*, size_t, off_t) = pwrite;

}  // namespace

void LibraryMemset(void* to, int value, size_t bytes) { memsetOfTheLibrary(to, value, bytes); }

// The two ranges must not overlap, as memcpy requires.
void LibraryMemcpy(void* to, const void* from, size_t bytes) { memcpyOfTheLibrary(to, from, bytes); }

int LibraryMemcmp(const void* a, const void* b, size_t bytes) { return memcmpOfTheLibrary(a, b, bytes); }

// Writes at offset `at` without moving the descriptor's file position; a short count or -1 goes
// back to the caller, with no retry.
ssize_t LibraryPwrite(int fd, const void* bytes, size_t count, off_t at) {
  return pwriteOfTheLibrary(fd, bytes, count, at);
}

}  // namespace bench
