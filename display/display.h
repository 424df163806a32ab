#pragma once
// The drawing routines of the program's screen.

#include <cstdint>

// The outline of a rectangle, raised (type 0) or sunken (any other type).
void ButtonBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t type);

// One link or claw segment as a blue bar with a white and dark grey rim.
void DrawBone(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width);
// The whole work area from the current pose.
void DrawArm();

// Everything on the screen that never changes.
void DrawInterface();

// The three gauges and the clamp status button.
void DrawControls();
