#pragma once
// A buffer written to a file descriptor whole, however the system cuts the
// writes: what every room that writes a file, a pipe or a terminal needs.

#include <cstddef>
#include <sys/types.h>

namespace platform {

struct WriteAllOptions {
  // Where in the file to write (pwrite), moving on as the bytes go out; -1:
  // where the file stands (write), as for a pipe or a terminal.
  off_t at = -1;
  // A non-blocking descriptor that takes no more for now is waited on until
  // it does; otherwise that ends the write with EAGAIN.
  bool waitWhileFull = false;
  // Asked after each write that a signal cut short whether to go on; false
  // ends the write with EINTR. None: it always goes on.
  bool (*goOnAfterSignal)() = nullptr;
};

// Writes the `length` bytes at `bytes` to `fd`. 0 once they are all out,
// else the reason as an errno value (EIO for a write that took nothing);
// what went out before a failure stays. Async-signal-safe where
// goOnAfterSignal is.
int WriteAll(int fd, const void* bytes, size_t length, const WriteAllOptions& options = {});

}  // namespace platform
