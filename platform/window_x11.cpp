#include "platform/window_x11.h"

#include <string>

#include "platform/screen.h"

// Last: its macros would clash with the declarations above.
#include <X11/Xlib.h>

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

}  // namespace

void EndOnLostXConnection() {
  // One handler serves every connection of the process. SDL opens its
  // display through the same libX11 that this file links.
  XSetIOErrorHandler(OnLostConnection);
}

}  // namespace platform
