#pragma once
// Gamepads as the screens see them, whatever the pad, and what the program
// makes of their buttons.

#include <cstdint>
#include <iterator>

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

// Each button's name, by its number: for the page's table and the Python
// module.
constexpr const char* kPadButtonNames[] = {"South", "East", "West", "North", "LeftShoulder",
                                           "RightShoulder", "Back", "Start", "Left", "Right"};
static_assert(std::size(kPadButtonNames) == kPadButtonCount);

// What a press of a pad button types: up to two codes into `codes`, and how
// many (0: the button does nothing). The program's side decides.
using PadMap = int (*)(PadButton button, uint8_t codes[2]);
// The map that PushPad follows; nullptr: pads type nothing.
void SetPadMap(PadMap map);

// A press of a pad button (or a repeat of one held): its codes, as the pad
// map gives them, go into the key queue timed now. Without a map, while
// typing is muted, or for a button outside the list, nothing does.
void PushPad(PadButton button);

// Where key codes and pad buttons share one queue of 16-bit entries (the
// page's to the canvas screen): a code is itself, a button kPadEntry plus
// its number.
constexpr uint16_t kPadEntry = 256;

// The buttons of a pad laid out as the browsers' standard gamepad, by their
// index there. Of a standard pad only these count; the rest (the sticks
// pressed in, the triggers, D-pad up and down, Home) map to nothing.
struct StandardPadButton {
  int index;
  PadButton button;
};
constexpr StandardPadButton kStandardPadButtons[] = {
    {0, kPadSouth},         {1, kPadEast},           {2, kPadWest}, {3, kPadNorth},
    {4, kPadLeftShoulder},  {5, kPadRightShoulder},  {8, kPadBack}, {9, kPadStart},
    {14, kPadLeft},         {15, kPadRight},
};

// The left stick holds left or right once pushed past half its travel, and
// lets go once back within three eighths of it, so that a stick resting near
// the line does not chatter. Fractions of the whole travel, exact in binary.
constexpr double kStickPress = 0.5;
constexpr double kStickRelease = 0.375;

}  // namespace platform
