#include "display/display.h"

void DrawInterface() {}
