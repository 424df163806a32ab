#pragma once
// What the window screen needs of Xlib itself, below SDL: kept apart so that
// Xlib's macros (None, Status, Bool, ...) reach no other file.

struct SDL_Window;

namespace platform {

// From now on, a connection to the X server that breaks (the server ended
// or was killed) ends the process with LoseDisplay. Without this, Xlib
// would print several lines and call exit, whose destructors would then
// close the window over the dead connection and never return.
void EndOnLostXConnection();

// From now on, the one X error that a window closing can bring about in
// SDL is let pass: SDL wakes a wait for events by sending an event to the
// window through a connection of its own, and the X server may take the
// window's destruction (on the other connection) first. Xlib's default
// handler would print the BadWindow error and end the process with status 1
// as it closes. Every other X error still ends it as before. To be called
// before SDL opens its connections: it keeps the handler it finds and hands
// errors on to it, and puts it back only as it closes them.
void LetPassWakeupsToClosedWindows();

// Whether the window can be made full screen: on X11, where a window manager
// runs that says it grants it (_NET_WM_STATE_FULLSCREEN among what it
// supports); on other displays, always. Without one, SDL would take the
// window for full screen while it stays as it was, and draw into it as if it
// had the whole screen.
bool FullScreenGranted(SDL_Window* window);

}  // namespace platform
