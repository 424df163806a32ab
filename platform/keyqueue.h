#pragma once
// The queue of key codes behind kbhit and getch. Screens push what is typed;
// tests push codes directly.

#include <cstdint>

namespace platform {

class Screen;

// Drops every waiting code, and any end of input.
void ClearKeys();
void PushKey(uint8_t code);
// The end of the input: no more keys will come. Once the codes waiting are
// read, kbhit reports a key for ever and getch delivers Escape.
void EndKeys();
// The screen that kbhit and getch ask for more keys; nullptr for none, and
// then an empty queue delivers Escape, as at the end of input.
void SetKeySource(Screen* screen);

}  // namespace platform
