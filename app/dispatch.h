#pragma once
// The event loop's key dispatch: what one key code does to the loop's locals.

#include <cstdint>

// Acts on one code as the event loop reads it (a signed char widened, so that
// codes 128 to 255 arrive negative and match nothing). Returns non-zero when
// the key gets a frame of its own.
int16_t DispatchKey(int16_t code, int16_t& arm, int16_t& done);
