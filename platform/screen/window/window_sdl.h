#pragma once
// SDL's objects as the window holds them: each freed by its owner as it
// goes, in the order the members are declared backwards, so that no way out
// of opening a window has to tear down by hand what was made before.

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

namespace platform {

// Calls `Free` on what a unique_ptr holds.
template <auto Free>
struct SdlFree {
  template <class T>
  void operator()(T* object) const {
    Free(object);
  }
};

using SdlWindow = std::unique_ptr<SDL_Window, SdlFree<SDL_DestroyWindow>>;
using SdlRenderer = std::unique_ptr<SDL_Renderer, SdlFree<SDL_DestroyRenderer>>;
using SdlTexture = std::unique_ptr<SDL_Texture, SdlFree<SDL_DestroyTexture>>;
using SdlFormat = std::unique_ptr<SDL_PixelFormat, SdlFree<SDL_FreeFormat>>;
using SdlPad = std::unique_ptr<SDL_GameController, SdlFree<SDL_GameControllerClose>>;

// SDL itself, once SDL_Init has started it: quit as this goes, after every
// object above that was made with it.
class SdlStarted {
 public:
  SdlStarted() = default;
  ~SdlStarted() { SDL_Quit(); }
  SdlStarted(const SdlStarted&) = delete;
  SdlStarted& operator=(const SdlStarted&) = delete;
};

// SDL's last error on one line; "no reason given" where it gave none.
inline std::string SdlError() {
  std::string reason = SDL_GetError();
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return reason.empty() ? "no reason given" : reason;
}

// Why a window cannot open: the step that failed, and SDL's words.
inline std::string NoWindow(const char* step) {
  return std::string("cannot open a window (") + step + ": " + SdlError() + ")";
}

}  // namespace platform
