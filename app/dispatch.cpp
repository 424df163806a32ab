#include "app/dispatch.h"

#include "arm/kinematics.h"
#include "arm/state.h"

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
    {0, ExtendedKey, 1},  {27, Escape, 0},       {32, ToggleClamp, 1},
    {49, SelectJoint1, 0}, {50, SelectJoint2, 0}, {51, SelectJoint3, 0},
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
