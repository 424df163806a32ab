#include "platform/screen/window/window_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>
#include <vector>

#include "platform/screen/screen.h"

// Last: its macros would clash with the declarations above.
#include <X11/Xatom.h>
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

// Errors of the window manager's properties read below: a window manager
// that has ended may have left them naming a window that is gone.
bool propertyFailed = false;
int OnPropertyError(Display*, XErrorEvent*) {
  propertyFailed = true;
  return 0;
}

// The 32-bit items of property `name` of `window`, of type `type`; none where
// it is missing or cannot be read.
std::vector<unsigned long> Property(Display* display, ::Window window, const char* name, Atom type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Xlib hands 32-bit items as longs.
    if (actualType == type && format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      items.assign(longs, longs + count);
    }
    XFree(data);
  }
  return items;
}

int OnError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

}  // namespace

void LetPassWakeupsToClosedWindows() {
  XErrorHandler previous = XSetErrorHandler(OnError);
  if (previous != OnError) previousErrorHandler = previous;
}

bool FullScreenGranted(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const ::Window root = DefaultRootWindow(display);
  // A window manager that runs names a window of its own on the root
  // window, and the same window on that window (EWMH).
  XSync(display, False);
  propertyFailed = false;
  const XErrorHandler before = XSetErrorHandler(OnPropertyError);
  const std::vector<unsigned long> check = Property(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  bool running = check.size() == 1 &&
                 Property(display, check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) == check;
  XSync(display, False);
  XSetErrorHandler(before);
  if (!running || propertyFailed) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  for (const unsigned long atom : Property(display, root, "_NET_SUPPORTED", XA_ATOM)) {
    if (atom == fullScreen) return true;
  }
  return false;
}

void EndOnLostXConnection() {
  // One handler serves every connection of the process. SDL opens its
  // display through the same libX11 that this file links.
  XSetIOErrorHandler(OnLostConnection);
}

}  // namespace platform
