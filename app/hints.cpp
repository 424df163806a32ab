#include "app/hints.h"

#include <ctime>
#include <string>

#include "platform/gfx/gfx.h"
#include "platform/keys/keyboard.h"

namespace {

using platform::PadButton;

// The joint selected as the event loop has read the keys so far, and as the
// codes a gamepad has typed since will leave it.
int16_t selected = 3;
int16_t typedSelection = 3;
// The code just delivered was the 0 of an extended key: the next one is its
// scan code, which Modify reads, never a digit for the loop.
bool scanCodeNext = false;

// A session file that plays as the keyboard, while it plays: the keys
// typed are not taken, and the words say so in place of the keys.
platform::Playing playing;

uint8_t Digit(int16_t joint) { return static_cast<uint8_t>('0' + joint); }

// The time of day as the user's clock shows it, to the second.
std::string TimeOfDay(std::time_t time) {
  std::tm local = {};
  localtime_r(&time, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// What the keys do while a session file plays: nothing but Escape, until
// its end, when the keyboard takes over or the session ends.
std::string WhilePlaying() {
  const std::string until = playing.until != 0 ? " until " + TimeOfDay(playing.until) : "";
  if (!playing.thenKeyboard) return "playing a session" + until + " · no keys taken · Esc quit";
  const std::string from = until.empty() ? "at its end" : "from " + TimeOfDay(playing.until);
  return "playing a session · keys taken " + from + " · Esc quit";
}

void ShowCaption() {
  // The digit that selects the joint is the key chosen: the page marks its
  // control.
  platform::SetCaption("joint " + std::to_string(selected) + " · " +
                           (playing.playing ? WhilePlaying() : "1 2 3 select · ← → turn · Space clamp · Esc quit"),
                       Digit(selected));
}

void FollowPlaying(const platform::Playing& now) {
  playing = now;
  ShowCaption();
}

// The event loop's reading of the codes, as far as the selected joint goes.
void Follow(int code) {
  if (scanCodeNext) {
    scanCodeNext = false;
    return;
  }
  if (code == platform::kKeyExtended) {
    scanCodeNext = true;
  } else if (code >= Digit(1) && code <= Digit(3)) {
    const auto joint = static_cast<int16_t>(code - '0');
    typedSelection = joint;
    if (joint == selected) return;
    selected = joint;
    ShowCaption();
  }
}

// One mapping for every screen that has gamepads: the D-pad and the left
// stick turn, the shoulders select the joint before and after the selected
// one (1, 2, 3, then 1 again), X, Y and B (west, north, east) select joints
// 1, 2 and 3, A (south) opens or closes the clamp, Start or Back leaves.
int PadCodes(PadButton button, uint8_t codes[2]) {
  const auto select = [&](int16_t joint) {
    typedSelection = joint;
    codes[0] = Digit(joint);
    return 1;
  };
  switch (button) {
    case platform::kPadLeft:
    case platform::kPadRight:
      codes[0] = platform::kKeyExtended;
      codes[1] = button == platform::kPadLeft ? platform::kScanLeft : platform::kScanRight;
      return 2;
    case platform::kPadLeftShoulder: return select(static_cast<int16_t>(typedSelection == 1 ? 3 : typedSelection - 1));
    case platform::kPadRightShoulder: return select(static_cast<int16_t>(typedSelection == 3 ? 1 : typedSelection + 1));
    case platform::kPadWest: return select(1);
    case platform::kPadNorth: return select(2);
    case platform::kPadEast: return select(3);
    case platform::kPadSouth: codes[0] = platform::kKeySpace; return 1;
    case platform::kPadStart:
    case platform::kPadBack: codes[0] = platform::kKeyEscape; return 1;
    case platform::kPadButtonCount: break;
  }
  return 0;
}

}  // namespace

void StartHints(int16_t arm) {
  selected = arm;
  typedSelection = arm;
  scanCodeNext = false;
  platform::SetKeyObserver(Follow);
  platform::SetPadMap(PadCodes);
  playing = {};
  platform::SetPlayObserver(FollowPlaying);
  ShowCaption();
}
