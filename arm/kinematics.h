#pragma once
// Forward kinematics and joint control.

#include <cstdint>

// Degrees to radians, formed in extended precision.
double Deg2Rad(int16_t Theta);

// The end point of a segment of length `len` at absolute angle `theta` from
// (xb, yb), truncated toward zero to whole pixels.
void Calculate(int16_t xb, int16_t yb, int16_t& xf, int16_t& yf, int16_t len, int16_t theta);

// With arm 1, 2 or 3: reads the scan code that follows an extended key's 0
// and turns that joint by `step` on the Left (75) or Right (77) arrow, within
// its limits. With arm 0: reads nothing. Either way recomputes the whole pose.
void Modify(int16_t arm);
