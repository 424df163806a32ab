#pragma once
// The program's start-up and its event loop, as main runs them. The
// benchmarks and fuzzers call the same routines, so that what they measure
// and try is the program itself.

#include <cstdint>

// Enters the graphics mode: driver 9 (VGA), mode 1 (640 x 350, 16 colours,
// two pages), fonts looked for in the current folder first.
void SetMode();

// The background colour, both pages with the static screen (page 1 first,
// out of sight, then page 0, on view), and white as the drawing colour. Page
// 0 is left active.
void DrawStaticPages();

// The simulator state at its start-up values, page 0 active as the page of
// the first frame, and the first pose.
void StartPose();

// One frame: DrawArm and DrawControls on the active page, `curpage`, which is
// then shown; `curpage` flips, and the other page becomes the active one.
void ShowFrame();

// Reads one key with getch and dispatches it (DispatchKey): what one pass of
// the event loop does with a waiting key. Returns non-zero when the key gets a
// frame of its own; Escape sets `done`.
int16_t ReadKey(int16_t& arm, int16_t& done);

// Draws a frame whenever one is pending, on the page out of sight, and
// handles one key a pass, until Escape. `arm` is the selected joint.
void EventLoop(int16_t& arm);

// SetMode and DrawStaticPages on the headless screen with no recording or
// screenshot and no key source, once per process: the start-up that
// benchmarks and fuzzers share. Keys then come from the key queue alone.
void StartHeadlessOnce();
