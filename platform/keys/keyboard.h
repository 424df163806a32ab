#pragma once
// The keyboard service: codes as the original keyboard delivered them, an
// extended key as 0 followed by its scan code (key_codes.h names them), and
// what gamepads type (pad.h).

#include <cstdint>

#include "platform/keys/key_codes.h"
#include "platform/keys/pad.h"

// Non-zero when a key code is waiting. Consumes nothing.
int kbhit();
// The next key code, 0 to 255, without echo; waits until one comes.
int getch();

namespace platform {

// Beyond the original service, for the program's side: told every code that
// getch delivers, just before getch returns it.
using KeyObserver = void (*)(int code);
void SetKeyObserver(KeyObserver observer);

// The graphics service's own: told every code that getch delivers with its
// time on the session's clock (milliseconds from the first frame shown).
using KeyRecorder = void (*)(int code, int64_t ms);
void SetKeyRecorder(KeyRecorder recorder);

}  // namespace platform
