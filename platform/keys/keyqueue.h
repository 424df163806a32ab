#pragma once
// The queue of key codes behind kbhit and getch. Screens push what is typed;
// tests push codes directly; a session file played back pushes its keys.
// Every code carries its time on the session's clock (key_clock.h) from
// when it came; a played key brings its time with it.

#include <cstdint>

namespace platform {

// Drops every waiting code and any end of input; stops the session's clock.
void ClearKeys();
// A code typed now. Dropped while typing is muted, and when the queue is full
// (as a full keyboard buffer dropped the newest codes).
void PushKey(uint8_t code);
// A code played back from a session file, with its recorded time.
void PushPlayedKey(uint8_t code, int64_t ms);
// A code typed now, not dropped while muted (a gamepad's, which checks the
// mute itself); dropped when the queue is full.
void PushTypedKey(uint8_t code);
// The end of the input: no more keys will come. Once the codes waiting are
// read, kbhit reports a key for ever and getch delivers Escape.
void EndKeys();
// While muted, what is typed is dropped but Escape (PushKey, PushPad); the
// end of input (a closed window, Ctrl+C) still ends it.
void MuteTyping(bool muted);
bool TypingMuted();

// Whether a code is waiting, or the input has ended.
bool KeyWaiting();
// The next code; Escape once the input has ended. Only where KeyWaiting().
// `ms` becomes its time (for the Escape at the end of input: now).
uint8_t TakeKey(int64_t& ms);

}  // namespace platform
