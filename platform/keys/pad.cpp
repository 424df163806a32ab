/*
 * Turns a pad button press into typed key codes through one replaceable map shared program-wide.
 */
#include "platform/keys/pad.h"

#include "platform/keys/keyqueue.h"

namespace platform {

namespace {

PadMap padMap = nullptr;

}  // namespace

void SetPadMap(PadMap map) { padMap = map; }

void PushPad(PadButton button) {
  if (TypingMuted() || padMap == nullptr || button >= kPadButtonCount) return;
  uint8_t codes[2] = {};
  const int typed = padMap(button, codes);
  // The second bound keeps a larger count from reading past `codes`.
  for (int i = 0; i < typed && i < 2; ++i) PushTypedKey(codes[i]);
}

}  // namespace platform
