#include "platform/screen/window/window_pad_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/os/deadline.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Reads and drops what waits on `fd`; false where the file has gone (an
// unplugged device) or cannot be read.
bool Drain(int fd) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0 || (got < 0 && errno == EINTR)) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void CloseAll(std::vector<int>& files) {
  for (const int fd : files) close(fd);
  files.clear();
}

}  // namespace

struct PadWatch::Thread {
  std::function<void()> wake;
  PadSettling settling;
  int control = -1;  // an eventfd: files handed over, or the end
  int folder = -1;   // inotify on the folder; -1 where it is not watched

  std::mutex mutex;
  std::vector<int> handedOver;  // the files to watch from now on
  bool handed = false;          // handedOver is new
  bool stopping = false;

  std::vector<int> files;  // the thread's own
  std::thread thread;

  ~Thread() {
    CloseAll(handedOver);
    CloseAll(files);
    if (folder >= 0) close(folder);
    if (control >= 0) close(control);
  }

  void Signal() const {
    const uint64_t one = 1;
    // Only a full counter fails, which wakes the thread all the same.
    [[maybe_unused]] const ssize_t written = write(control, &one, sizeof one);
  }

  // Takes what the control says; false at the end.
  bool TakeControl() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(control, &count, sizeof count);
    const std::lock_guard<std::mutex> lock(mutex);
    if (stopping) return false;
    if (handed) {
      CloseAll(files);
      files.swap(handedOver);
      handed = false;
    }
    return true;
  }

  void Run() {
    // While a changed folder settles: the next wake and the last.
    Clock::time_point nextWake = Clock::time_point::max();
    Clock::time_point settled = Clock::time_point::min();
    std::vector<pollfd> polled;
    for (;;) {
      polled.clear();
      polled.push_back({control, POLLIN, 0});
      if (folder >= 0) polled.push_back({folder, POLLIN, 0});
      const size_t firstFile = polled.size();
      for (const int fd : files) polled.push_back({fd, POLLIN, 0});
      const int timeout = MillisecondsUntil(nextWake);
      if (poll(polled.data(), polled.size(), timeout) < 0) {
        if (errno == EINTR) continue;
        // Out of memory or the like: the window hears no more of its pads.
        return;
      }
      if (polled[0].revents != 0) {
        if (!TakeControl()) return;
        // The files polled are no longer those watched.
        continue;
      }
      bool stirred = false;
      if (folder >= 0 && polled[1].revents != 0) {
        Drain(folder);
        stirred = true;
        settled = Clock::now() + settling.time;
        nextWake = Clock::now() + settling.wake;
      }
      for (size_t i = firstFile; i < polled.size(); ++i) {
        if (polled[i].revents == 0) continue;
        stirred = true;
        const bool gone = (polled[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        if (!Drain(polled[i].fd) || gone) {
          close(polled[i].fd);
          files.erase(std::find(files.begin(), files.end(), polled[i].fd));
        }
      }
      if (Clock::now() >= nextWake) {
        stirred = true;
        const Clock::time_point next = Clock::now() + settling.wake;
        nextWake = next <= settled ? next : Clock::time_point::max();
      }
      if (stirred) wake();
    }
  }
};

std::unique_ptr<PadWatch> PadWatch::Start(const std::string& folder, std::function<void()> wake,
                                          std::string& error, PadSettling settling) {
  auto thread = std::make_unique<Thread>();
  thread->wake = std::move(wake);
  thread->settling = settling;
  thread->control = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (thread->control < 0) {
    error = std::string("no event descriptor: ") + std::strerror(errno);
    return nullptr;
  }
  // No folder, no input devices: only the files handed over are watched.
  thread->folder = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (thread->folder >= 0 && inotify_add_watch(thread->folder, folder.c_str(),
                                               IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
    close(thread->folder);
    thread->folder = -1;
  }
  try {
    thread->thread = std::thread(&Thread::Run, thread.get());
  } catch (const std::system_error& failure) {
    error = std::string("no thread: ") + failure.what();
    return nullptr;
  }
  return std::unique_ptr<PadWatch>(new PadWatch(std::move(thread)));
}

PadWatch::PadWatch(std::unique_ptr<Thread> thread) : thread_(std::move(thread)) {}

PadWatch::~PadWatch() {
  {
    const std::lock_guard<std::mutex> lock(thread_->mutex);
    thread_->stopping = true;
  }
  thread_->Signal();
  thread_->thread.join();
}

bool PadWatch::Watch(const std::vector<std::string>& paths) {
  std::vector<int> files;
  bool all = true;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      files.push_back(fd);
    } else {
      all = false;
    }
  }
  {
    const std::lock_guard<std::mutex> lock(thread_->mutex);
    CloseAll(thread_->handedOver);
    thread_->handedOver = std::move(files);
    thread_->handed = true;
  }
  thread_->Signal();
  return all;
}

}  // namespace platform
