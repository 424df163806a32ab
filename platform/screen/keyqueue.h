#pragma once
// The queue of key codes behind kbhit and getch. Screens push what is typed;
// tests push codes directly; a session file played back pushes its keys.
//
// Every code carries its time on the session's clock: milliseconds from the
// first frame shown (StartKeyClock), when it came. A played key brings its
// time with it. The clock never runs backwards: a key that came before the
// first frame has time 0.

#include <chrono>
#include <cstdint>

#include "platform/screen/pad.h"

namespace platform {

class Screen;

using KeyClock = std::chrono::steady_clock;

// Drops every waiting code and any end of input; stops the clock.
void ClearKeys();
// A code typed now. Dropped while typing is muted, and when the queue is full
// (as a full keyboard buffer dropped the newest codes).
void PushKey(uint8_t code);
// A code played back from a session file, with its recorded time.
void PushPlayedKey(uint8_t code, int64_t ms);
// The end of the input: no more keys will come. Once the codes waiting are
// read, kbhit reports a key for ever and getch delivers Escape.
void EndKeys();
// While muted, PushKey and PushPad drop what is typed but Escape; the end of
// input (a closed window, Ctrl+C) still ends it.
void MuteTyping(bool muted);

// Whether a code is waiting, or the input has ended.
bool KeyWaiting();
// The next code; Escape once the input has ended. Only where KeyWaiting().
// `ms` becomes its time (for the Escape at the end of input: now).
uint8_t TakeKey(int64_t& ms);

// The session's clock: time 0 at `epoch`, when the first frame was shown.
void StartKeyClock(KeyClock::time_point epoch);
// Keys typed from now on are timed from `ms`, where a played session left the
// clock, rather than from the wall clock.
void ContinueKeyClock(int64_t ms);
// Now on the session's clock; 0 before it starts.
int64_t KeyClockNow();
// When the clock's time `ms` was, on the wall clock (played keys: as it
// would have been at their recorded pace).
KeyClock::time_point KeyClockTime(int64_t ms);

// The screen that kbhit and getch ask for more keys; nullptr for none, and
// then an empty queue delivers Escape, as at the end of input.
void SetKeySource(Screen* screen);
Screen* KeySource();

// A press of a pad button (or a repeat of one held): its codes, as the pad
// map gives them, go into the queue. Without a map, or for a button outside
// the list, nothing does.
void PushPad(PadButton button);

}  // namespace platform
