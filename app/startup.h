#pragma once
// The program's screen at start-up, once the graphics mode is entered.

// The background colour, both pages with the static screen (page 1 first,
// out of sight, then page 0, on view), and white as the drawing colour. Page
// 0 is left active.
void DrawStaticPages();
