#pragma once
// What wakes the window for its gamepads: a device that comes or goes in the
// folder of input devices, or input waiting on an open gamepad's device
// file. SDL reads gamepads only when asked, and the window asks each time it
// wakes; without this a window asleep would never hear of them, or would
// have to wake many times a second to ask. A thread of its own sleeps in
// poll() until one of them stirs, then calls the hook it was given.
//
// Every reader of an input device (evdev, hidraw) gets every event, so the
// watch reads and drops what comes on its own descriptors; SDL reads its
// own. A gamepad that reports all the time (some do, many times a second)
// wakes the window as often.
//
// Linux's inotify and poll; the folder need not exist (no input devices).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// How long a folder that changed is watched for a device set up, and how
// often the window is woken meanwhile: a device is SDL's to take only once
// the system has finished setting it up (its permissions, its announcement
// to SDL), a little after its file appears.
struct PadSettling {
  std::chrono::steady_clock::duration time = std::chrono::seconds(2);
  std::chrono::steady_clock::duration wake = std::chrono::milliseconds(100);
};

class PadWatch {
 public:
  // Watches `folder` (/dev/input) from now on and calls `wake` from the
  // watch's thread when something stirs. A folder that changes calls it at
  // once and then every `settling.wake` for `settling.time` after the last
  // change. nullptr, with the reason, where the thread cannot be started.
  static std::unique_ptr<PadWatch> Start(const std::string& folder, std::function<void()> wake, std::string& error,
                                         PadSettling settling = {});
  ~PadWatch();

  PadWatch(const PadWatch&) = delete;
  PadWatch& operator=(const PadWatch&) = delete;

  // The device files to watch from now on, in place of those before; false
  // where any cannot be opened (those are not watched).
  bool Watch(const std::vector<std::string>& paths);

 private:
  struct Thread;
  explicit PadWatch(std::unique_ptr<Thread> thread);
  std::unique_ptr<Thread> thread_;
};

}  // namespace platform
