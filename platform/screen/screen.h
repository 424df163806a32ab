#pragma once
// A screen shows the page on view and hands over the keys typed at it. The
// native build has three, each in a room of its own: the window
// (screen/window/), the terminal (screen/terminal/) and headless
// (headless.h, here); the browser build has one, the canvas (screen/canvas/).
// The graphics service chooses among them and calls them; a screen never
// calls the graphics service, only the hooks it was given.

#include <cstdint>
#include <string>

#include "platform/keys/key_source.h"
#include "platform/raster/changes.h"
#include "platform/raster/page.h"

namespace platform {

// Every screen is a key source (key_source.h): its Pump hands over what is
// typed at it.
class Screen : public KeySource {
 public:
  // Shows the page whole, in the palette as displayed. `shown` says what
  // differs from the page shown before; `page` stays as it is until the next
  // Show, so a screen may keep a pointer to it rather than a copy. `frame` is
  // the frame's number as a recording counts them, from 1, or 0 for a page
  // shown that is no frame (the blank screen at the start, a new background
  // colour).
  virtual void Show(const Page& page, const Palette& palette, const Changes& shown, int frame) = 0;
  // Whether Show shows anything at all: where nothing records the pages
  // either, what changed is then not worked out.
  virtual bool ShowsPages() const { return true; }
  // The words the program wants shown around the picture (the keys, the
  // selected joint), where the screen has room for them.
  virtual void SetCaption(const std::string&) {}
  // The key whose choice is in force (0 for none), for a screen that shows
  // a control for each key and marks the one chosen.
  virtual void SetChosenKey(uint8_t) {}
  // What the picture shows, in words, for whoever cannot see it: one fact a
  // line, each fact on its own line every time, so that a screen can say
  // which changed. Where the screen has a way to say them.
  virtual void SetDescription(const std::string&) {}
  // A session played as the keyboard has played its last key: from now on
  // the keys typed are taken, or the input ends.
  virtual void Played() {}
  // Whether a file that the screen wrote of its own (a screenshot that the
  // user asked for) could not be written: the session then ends with a
  // failing status.
  virtual bool WriteFailed() const { return false; }
};

// What a screen whose display has gone away calls: one line on standard
// error naming `reason`, the hook below, then the end of the process with
// exit status 1 at once. Nothing is closed on the way out, since closing a
// screen talks to the display that is gone.
[[noreturn]] void LoseDisplay(const std::string& reason);

// Run by LoseDisplay before the process ends: the graphics service closes
// what it has open (the recording) there.
void SetLostDisplayHook(void (*hook)());

}  // namespace platform
