#include "display/display.h"

void ButtonBox(int16_t, int16_t, int16_t, int16_t, int16_t) {}
