#pragma once
// The queue of key codes behind kbhit and getch. Screens push what is typed;
// tests push codes directly.

#include <cstdint>

#include "platform/screen/pad.h"

namespace platform {

class Screen;

// Drops every waiting code, and any end of input.
void ClearKeys();
void PushKey(uint8_t code);
// The end of the input: no more keys will come. Once the codes waiting are
// read, kbhit reports a key for ever and getch delivers Escape.
void EndKeys();

// Whether a code is waiting, or the input has ended.
bool KeyWaiting();
// The next code; Escape once the input has ended. Only where KeyWaiting().
uint8_t TakeKey();

// The screen that kbhit and getch ask for more keys; nullptr for none, and
// then an empty queue delivers Escape, as at the end of input.
void SetKeySource(Screen* screen);
Screen* KeySource();

// A press of a pad button (or a repeat of one held): its codes, as the pad
// map gives them, go into the queue. Without a map, or for a button outside
// the list, nothing does.
void PushPad(PadButton button);

}  // namespace platform
