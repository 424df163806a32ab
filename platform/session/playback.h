#pragma once
// A session file played back as the keyboard: its keys go into the key
// queue at their recorded times (or as fast as the program takes them),
// while the screen goes on showing the pages and attending to its device;
// what is typed meanwhile is dropped, but for Escape. At the end of the
// file the input ends, as on Escape, or the keyboard takes over; then the
// Escape that ended a recorded session, its last key, is not played.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/record/session_file.h"
#include "platform/screen/screen.h"

namespace platform {

struct Playback {
  std::vector<SessionKey> keys;
  // The pace: 1 as recorded, 2 twice as fast, 0 as fast as possible.
  double speed = 1;
  // At the end of the file the keyboard takes over; else the input ends.
  bool thenKeyboard = false;
  // The screen has a device to attend to while the keys play (a window, a
  // terminal); the headless screen, which shows no pages, has only standard
  // input, which is left unread until the keyboard takes over.
  bool screenHasDevice = true;
};

// The screen, with its keys from `playback`.
std::unique_ptr<Screen> PlayBack(std::unique_ptr<Screen> screen, Playback playback);

}  // namespace platform
