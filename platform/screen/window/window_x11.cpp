#include "platform/screen/window/window_x11.h"

#include <string>

#include "platform/screen/screen.h"

// Last: its macros would clash with the declarations above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace platform {

namespace {

// Xlib calls this once it can no longer read from or write to the server.
// It must not return: Xlib would then end the process itself.
int OnLostConnection(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  std::string server = "the X server";
  if (name != nullptr && *name != '\0') server += std::string(" ") + name;
  LoseDisplay("the connection to " + server + " broke");
}

XErrorHandler previousErrorHandler = nullptr;

int OnError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

}  // namespace

void LetPassWakeupsToClosedWindows() {
  XErrorHandler previous = XSetErrorHandler(OnError);
  if (previous != OnError) previousErrorHandler = previous;
}

void EndOnLostXConnection() {
  // One handler serves every connection of the process. SDL opens its
  // display through the same libX11 that this file links.
  XSetIOErrorHandler(OnLostConnection);
}

}  // namespace platform
