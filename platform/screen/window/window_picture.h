#pragma once
// The window's picture: the page on view stretched to 4:3 on the processor
// (stretch.h), straight at the size of the frame inside the window's
// drawable, and shown 1:1, letterboxed. No scaling is left to a renderer,
// which on a machine without a graphics driver would do it on the processor
// too, at many times the cost. Only the rows that show page rows that
// changed since the last frame are made again and sent on.
//
// Two ways to the screen, each its own class:
//  - the window surface, which on X11 is shared memory with the X server
//    and needs no graphics driver at all;
//  - a renderer and a streaming texture of the picture's size, where the
//    window's pixels are not its points (a high-resolution desktop that
//    scales windows), and where the user names a render driver
//    (SDL_RENDER_DRIVER).

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/raster/changes.h"
#include "platform/raster/convert.h"
#include "platform/raster/page.h"
#include "platform/raster/stretch.h"
#include "platform/screen/window/window_sdl.h"

namespace platform {

// The largest 4:3 rectangle inside width x height, centred.
SDL_Rect FourByThree(int width, int height);

class WindowPicture {
 public:
  virtual ~WindowPicture() = default;
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;

  // The page rows that `shown` names as changed are made again at the next
  // Present.
  void MarkChanged(const Changes& shown);
  // Brings the picture up to date with `page` in `palette` and shows it;
  // false, with what went wrong, where it could not be shown: it is shown
  // whole at the next try.
  virtual bool Present(const Page& page, const Palette& palette, std::string& failure) = 0;
  // What the window shows may be gone (uncovered, resized): all of it is
  // sent again at the next Present.
  virtual void Spoilt() {}
  // The renderer's textures are gone: the picture is made again whole.
  virtual void Lost() {}

 protected:
  WindowPicture() = default;
  // The one place where the picture gets its size: a stretch of width x
  // height, the one there where it has that size, else a new one, which
  // makes every row at its first update. True where it is new.
  bool Size(int width, int height);
  // The colours of `palette` in the pixel format `format`.
  static PixelTable PixelValues(const SDL_PixelFormat* format, const Palette& palette);

  std::unique_ptr<Stretch> stretch_;  // none until the first Size
};

// The picture for `window` as it opens, the renderer's where that is to be
// used; nullptr, with the reason, where the window has no surface or no
// renderer or texture can be made for it.
std::unique_ptr<WindowPicture> OpenPicture(SDL_Window* window, std::string& error);

}  // namespace platform
