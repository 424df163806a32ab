/*
 * Keeps the key source and the callbacks in file globals, and delivers keys through kbhit and
 * getch. Both look at the queue first and pump the source only when nothing waits there; getch
 * repeats that until something does.
 */
#include "platform/keys/keyboard.h"

#include "platform/keys/key_source.h"
#include "platform/keys/keyqueue.h"

namespace {

platform::KeyObserver observer = nullptr;
platform::KeyRecorder recorder = nullptr;
platform::PlayObserver playObserver = nullptr;
platform::KeySource* source = nullptr;

}  // namespace

namespace platform {

void SetKeyObserver(KeyObserver watcher) { observer = watcher; }

void SetKeyRecorder(KeyRecorder keys) { recorder = keys; }

void SetPlayObserver(PlayObserver watcher) { playObserver = watcher; }

void TellPlaying(const Playing& playing) {
  if (playObserver != nullptr) playObserver(playing);
}

void SetKeySource(KeySource* keys) { source = keys; }

}  // namespace platform

int kbhit() {
  using namespace platform;
  if (!KeyWaiting() && source != nullptr) source->Pump(Wait{});
  return KeyWaiting();
}

int getch() {
  using namespace platform;
  while (!KeyWaiting() && source != nullptr) source->Pump(Wait{.forKey = true});
  // With no key source an empty queue is the end of input.
  int64_t ms = 0;
  // Once the input has ended or no source is set, this is Escape with the current clock time, and
  // the recorder and observer are told of it like any other key.
  const int code = TakeKey(ms);
  if (recorder != nullptr) recorder(code, ms);
  if (observer != nullptr) observer(code);
  return code;
}
