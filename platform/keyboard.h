#pragma once
// The keyboard service: codes as the original keyboard delivered them, an
// extended key as 0 followed by its scan code.

// Non-zero when a key code is waiting. Consumes nothing.
int kbhit();
// The next key code, 0 to 255, without echo; waits until one comes.
int getch();
