#pragma once
// The floors that the benchmarks are held against: the C library's memset,
// memcpy or memcmp of the same bytes, and for work that must reach a file,
// its pwrite of the same bytes.
//
// They are called through volatile function pointers, so that the compiler
// cannot know which function it calls. Called directly with a size it can
// see, gcc writes the fill inline (rep stos), which on the machines measured
// takes about three times as long as the library's vector code: a floor made
// that way is slower than the least the work can cost, and flatters every
// ratio held against it.

#include <cstddef>
#include <sys/types.h>

namespace bench {

void LibraryMemset(void* to, int value, size_t bytes);
void LibraryMemcpy(void* to, const void* from, size_t bytes);
int LibraryMemcmp(const void* a, const void* b, size_t bytes);
ssize_t LibraryPwrite(int fd, const void* bytes, size_t count, off_t at);

}  // namespace bench
