#pragma once
// Gamepads as the screens see them, whatever the pad, and what the program
// makes of their buttons.

#include <cstdint>

namespace platform {

// A gamepad's buttons, as the screens see them whatever the pad: the face
// buttons by where they sit (south is A on most pads), the shoulders, Back
// (or Select) and Start, and left and right from the D-pad or the left stick.
enum PadButton : uint8_t {
  kPadSouth,
  kPadEast,
  kPadWest,
  kPadNorth,
  kPadLeftShoulder,
  kPadRightShoulder,
  kPadBack,
  kPadStart,
  kPadLeft,
  kPadRight,
  kPadButtonCount
};

// What a press of a pad button types: up to two codes into `codes`, and how
// many (0: the button does nothing). The program's side decides.
using PadMap = int (*)(PadButton button, uint8_t codes[2]);
// The map that PushPad (keyqueue.h) follows; nullptr: pads type nothing.
void SetPadMap(PadMap map);

}  // namespace platform
