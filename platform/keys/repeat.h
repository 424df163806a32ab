#pragma once
// How a held control repeats, as a keyboard usually does: once after a first
// delay, then at a steady rate (about 30 a second; timers count whole
// milliseconds). The window's held gamepad turns and the page's held touch
// controls and gamepad buttons all follow it.

namespace platform {

constexpr int kRepeatDelayMs = 500;
constexpr int kRepeatIntervalMs = 33;

}  // namespace platform
