#include "bench/floor.h"

#include <cstring>

namespace bench {

namespace {

// Read anew at every call: the compiler cannot replace either by its own code.
void* (*volatile memsetOfTheLibrary)(void*, int, size_t) = std::memset;
void* (*volatile memcpyOfTheLibrary)(void*, const void*, size_t) = std::memcpy;

}  // namespace

void LibraryMemset(void* to, int value, size_t bytes) { memsetOfTheLibrary(to, value, bytes); }

void LibraryMemcpy(void* to, const void* from, size_t bytes) { memcpyOfTheLibrary(to, from, bytes); }

}  // namespace bench
