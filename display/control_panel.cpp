#include "display/display.h"

void DrawControls() {}
