#include "app/hints.h"

#include <ctime>
#include <string>

#include "arm/state.h"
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
// A page has been shown: the pose is the program's from then on, and the
// words that describe it may be said.
bool poseShown = false;

// What the description said last, so that it is made again only when the
// selection, an angle or the clamp has changed.
struct Described {
  int16_t selected, joint1, joint2, joint3, clamp;
  bool operator==(const Described&) const = default;
};
Described described = {};

// A session file that plays as the keyboard, while it plays: the keys
// typed are not taken, and the words say so in place of the keys.
platform::Playing playing;

uint8_t Digit(int16_t joint) { return static_cast<uint8_t>('0' + joint); }

// The time of day as the user's clock shows it, to the second: HH:MM:SS,
// written here rather than by strftime, whose browser build is 2 KB of
// JavaScript for this one line.
std::string TimeOfDay(std::time_t time) {
  std::tm local = {};
  localtime_r(&time, &local);
  std::string text;
  for (const int part : {local.tm_hour, local.tm_min, local.tm_sec}) {
    if (!text.empty()) text += ':';
    text += static_cast<char>('0' + part / 10);
    text += static_cast<char>('0' + part % 10);
  }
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

// A joint's angle in words, and whether it stands at one of its limits,
// where the arrow keys turn it no further that way.
std::string Angle(int joint, int16_t angle, int16_t lowest, int16_t highest) {
  std::string words = "joint " + std::to_string(joint) + " at " + std::to_string(angle) + " degrees";
  if (angle <= lowest) words += ", its lower limit";
  if (angle >= highest) words += ", its upper limit";
  return words;
}

// One fact a line, always in this order: the joint selected, each joint's
// angle, the clamp.
void Describe() {
  const Described now = {selected, a1theta, a2phi, a3phi, cstat};
  if (now == described && !platform::Description().empty()) return;
  described = now;
  platform::SetDescription("joint " + std::to_string(selected) + " selected\n" +
                           Angle(1, a1theta, a1thetamin, a1thetamax) + "\n" +
                           Angle(2, a2phi, a2phimin, a2phimax) + "\n" +
                           Angle(3, a3phi, a3phimin, a3phimax) + "\n" +
                           (cstat == 1 ? "clamp closed" : "clamp open"));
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
    if (poseShown) Describe();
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

int16_t SelectedJoint() { return selected; }

void DescribePose() {
  poseShown = true;
  Describe();
}

void StartHints(int16_t arm) {
  selected = arm;
  typedSelection = arm;
  scanCodeNext = false;
  poseShown = false;
  platform::SetKeyObserver(Follow);
  platform::SetPadMap(PadCodes);
  platform::SetShowObserver(DescribePose);
  playing = {};
  platform::SetPlayObserver(FollowPlaying);
  ShowCaption();
}
