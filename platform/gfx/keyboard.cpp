/*
 * Serves kbhit and getch from the key queue, pumping the key source while the queue has nothing. A
 * code taken by getch goes to the recorder with its time, then to the observer, before it is
 * returned. The callbacks are plain globals: setting one replaces the last, and nullptr turns it
 * off.
 */
#include "platform/gfx/keyboard.h"

#include "platform/screen/keyqueue.h"
#include "platform/screen/screen.h"

namespace {

platform::KeyObserver observer = nullptr;
platform::KeyRecorder recorder = nullptr;
platform::PlayObserver playObserver = nullptr;

}  // namespace

namespace platform {

void SetKeyObserver(KeyObserver watcher) { observer = watcher; }

void SetKeyRecorder(KeyRecorder keys) { recorder = keys; }

void SetPlayObserver(PlayObserver watcher) { playObserver = watcher; }

void TellPlaying(const Playing& playing) {
  if (playObserver != nullptr) playObserver(playing);
}

}  // namespace platform

int kbhit() {
  using namespace platform;
  // At most one pump: if it brings no key, the answer is 0, where getch would pump again.
  if (!KeyWaiting() && KeySource() != nullptr) KeySource()->Pump(Wait{});
  return KeyWaiting();
}

int getch() {
  using namespace platform;
  while (!KeyWaiting() && KeySource() != nullptr) KeySource()->Pump(Wait{.forKey = true});
  // With no key source an empty queue is the end of input.
  int64_t ms = 0;
  const int code = TakeKey(ms);
  if (recorder != nullptr) recorder(code, ms);
  if (observer != nullptr) observer(code);
  return code;
}
