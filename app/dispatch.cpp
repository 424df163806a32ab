#include "app/dispatch.h"

#include "arm/kinematics.h"
#include "arm/state.h"
#include "platform/keys/keyboard.h"

namespace {

// What a key does to the loop's locals.
using KeyAction = void (*)(int16_t& arm, int16_t& done);

struct KeyEntry {
  int16_t code;
  KeyAction action;
  int16_t redraw;  // non-zero: the key gets a frame of its own
};

// The 0 that starts an extended key: Modify reads the scan code itself.
void ExtendedKey(int16_t& arm, int16_t&) { Modify(arm); }
void Escape(int16_t&, int16_t& done) { done = 1; }
void ToggleClamp(int16_t&, int16_t&) {
  cstat = static_cast<int16_t>(1 - cstat);
  Modify(0);
}
void SelectJoint1(int16_t& arm, int16_t&) { arm = 1; }
void SelectJoint2(int16_t& arm, int16_t&) { arm = 2; }
void SelectJoint3(int16_t& arm, int16_t&) { arm = 3; }

constexpr KeyEntry kKeys[] = {
    {platform::kKeyExtended, ExtendedKey, 1}, {platform::kKeyEscape, Escape, 0}, {platform::kKeySpace, ToggleClamp, 1},
    {'1', SelectJoint1, 0},                   {'2', SelectJoint2, 0},           {'3', SelectJoint3, 0},
};

}  // namespace

int16_t DispatchKey(int16_t code, int16_t& arm, int16_t& done) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.code != code) continue;
    entry.action(arm, done);
    return entry.redraw;
  }
  return 0;
}
