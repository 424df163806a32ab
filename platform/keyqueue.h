#pragma once
// The queue of key codes behind kbhit and getch. Screens push what is typed;
// tests push codes directly.

#include <cstdint>

namespace platform {

class Screen;

// Drops every waiting code.
void ClearKeys();
void PushKey(uint8_t code);
// The screen that kbhit and getch ask for more keys; nullptr for none, and
// then an empty queue delivers Escape, as at the end of input.
void SetKeySource(Screen* screen);

}  // namespace platform
