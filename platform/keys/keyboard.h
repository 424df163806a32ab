#pragma once
// The keyboard service: codes as the original keyboard delivered them, an
// extended key as 0 followed by its scan code (key_codes.h names them), and
// what gamepads type (pad.h).

#include <cstdint>
#include <ctime>

#include "platform/keys/key_codes.h"
#include "platform/keys/pad.h"

// Non-zero when a key code is waiting. Consumes nothing.
int kbhit();
// The next key code, 0 to 255, without echo; waits until one comes.
int getch();

namespace platform {

// Beyond the original service, for the program's side: told every code that
// getch delivers, just before getch returns it.
using KeyObserver = void (*)(int code);
void SetKeyObserver(KeyObserver observer);

// The graphics service's own: told every code that getch delivers with its
// time on the session's clock (milliseconds from the first frame shown).
using KeyRecorder = void (*)(int code, int64_t ms);
void SetKeyRecorder(KeyRecorder recorder);

// Beyond the original service, for the program's side: where a session file
// is the keyboard (ARMSIM_PLAY), told as its keys begin to play and again as
// they are over, so that the words beside the screen can say so.
struct Playing {
  // Its keys are the keyboard now: what is typed is dropped, but Escape,
  // which ends the session as ever.
  bool playing = false;
  // At its end the keyboard takes over; else the session ends with it.
  bool thenKeyboard = false;
  // When its last key comes, on the wall clock (rounded up to the second); 0
  // where it plays as fast as the program takes its keys.
  std::time_t until = 0;
};
using PlayObserver = void (*)(const Playing& playing);
void SetPlayObserver(PlayObserver observer);
// What the graphics service's playback calls at each change.
void TellPlaying(const Playing& playing);

}  // namespace platform
