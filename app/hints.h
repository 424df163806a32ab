#pragma once
// What the screens show around the program's 640 x 350 screen, which itself
// shows no keys and no selected joint: the keys and the joint selected, as
// words for the window's title, a line under the terminal's picture and the
// page's key bar (while a session file plays as the keyboard, that it plays
// and until when no key is taken, in place of the keys); what the picture
// shows, in words, for whoever cannot see it (the page's text alternative
// and what it reads out); and what a gamepad's buttons type.

#include <cstdint>

// From now on the words follow every key that getch delivers and every
// change of a session file played, and gamepads type the program's keys. `arm` is the joint selected at the start.
void StartHints(int16_t arm);

// Says the pose in words (platform::SetDescription): the joint selected,
// each joint's angle and whether it is at a limit, the clamp open or closed.
// Called before every page shown, from the first on, and whenever the
// selection changes; the words change only where the pose has.
void DescribePose();

// The joint selected, as the event loop has read the keys so far.
int16_t SelectedJoint();
