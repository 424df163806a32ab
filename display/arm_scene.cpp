#include "display/display.h"

void DrawBone(int16_t, int16_t, int16_t, int16_t, int16_t) {}

void DrawArm() {}
