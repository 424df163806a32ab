#pragma once
// What the window screen needs of Xlib itself, below SDL: kept apart so that
// Xlib's macros (None, Status, Bool, ...) reach no other file.

namespace platform {

// From now on, a connection to the X server that breaks (the server ended
// or was killed) ends the process with LoseDisplay. Without this, Xlib
// would print several lines and call exit, whose destructors would then
// close the window over the dead connection and never return.
void EndOnLostXConnection();

}  // namespace platform
