/*
 * Loops over write or pwrite until every byte is taken, returning 0 or an errno value.
 */
#include "platform/os/write_all.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

int WriteAll(int fd, const void* bytes, size_t length, const WriteAllOptions& options) {
  const auto* next = static_cast<const char*>(bytes);
  off_t at = options.at;
  while (length > 0) {
    const ssize_t written = at < 0 ? write(fd, next, length) : pwrite(fd, next, length, at);
    if (written > 0) {
      next += written;
      length -= static_cast<size_t>(written);
      // After a short pwrite the offset moves too: 10 bytes at 100 with 4 written leaves 6 for
      // 104.
      if (at >= 0) at += written;
      continue;
    }
    // Zero with bytes still left sets no errno, and retrying might loop for ever.
    if (written == 0) return EIO;
    const int failure = errno;
    if (failure == EINTR) {
      if (options.goOnAfterSignal != nullptr && !options.goOnAfterSignal()) return EINTR;
    } else if ((failure == EAGAIN || failure == EWOULDBLOCK) && options.waitWhileFull) {
      pollfd room = {fd, POLLOUT, 0};
      poll(&room, 1, -1);
    } else {
      return failure;
    }
  }
  return 0;
}

}  // namespace platform
