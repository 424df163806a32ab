#pragma once
// Where kbhit and getch get more keys when the queue is empty: the screen on
// view, or nothing. A key source only needs to be pumped; every screen is one
// (screen.h), and the keys room needs nothing else of a screen.

#include <chrono>

namespace platform {

// How long a key source's Pump may wait.
struct Wait {
  using Clock = std::chrono::steady_clock;
  // Until a key has come; else until anything has (a key, a resize, an
  // expose, a signal), so that the caller can look again.
  bool forKey = false;
  // And never past this.
  Clock::time_point until = Clock::time_point::max();
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Handles what has come from the device (keys into the key queue, a
  // resize, an expose), waiting as `wait` says when nothing has. Sleeps
  // while it waits: nothing of the program needs a timer.
  virtual void Pump(const Wait& wait) = 0;
};

// The source that kbhit and getch ask for more keys; nullptr for none, and
// then an empty queue delivers Escape, as at the end of input.
void SetKeySource(KeySource* source);

}  // namespace platform
