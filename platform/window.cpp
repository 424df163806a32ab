// The window screen: an SDL2 window that shows the page on view as a VGA
// monitor did, 640 x 350 pixels stretched to a 4:3 picture, and takes its
// keys from the keyboard.
//
// It needs a display (X11 or Wayland, or the console through KMS). While
// minimised it shows nothing, and full screen is only what the desktop grants.
// An X server that goes away ends the process at once (window_x11.h); what a
// lost Wayland compositor does is left to SDL.
//
// The picture is made in two steps, so that all pixel rows look alike:
//
//   page 640 x 350 --nearest, whole factor k--> 640k x 350k --linear--> 4:3 frame
//
// k is the smallest factor at which the middle picture is at least as large
// as the frame both ways, so the smooth step only ever shrinks it and no row
// of the page ends up with more screen rows than its neighbour has.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

#include "platform/convert.h"
#include "platform/keyqueue.h"
#include "platform/png_file.h"
#include "platform/screen.h"
#include "platform/window_keys.h"
#include "platform/window_x11.h"

namespace platform {

namespace {

constexpr const char* kTitle = "armsim";
// The 4:3 frame at scale 1.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr int kMaxDefaultScale = 2;
constexpr int kMinWindowWidth = 160;
constexpr int kMinWindowHeight = 120;
// How long kbhit may wait for an event: short enough that no one notices,
// long enough that the polling program sleeps nearly all the time.
constexpr Uint32 kIdleWaitMs = 20;
constexpr uint8_t kEscape = 27;
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

std::string SdlError() {
  std::string reason = SDL_GetError();
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return reason.empty() ? "no reason given" : reason;
}

std::string NoWindow(const char* step) {
  return std::string("cannot open a window (") + step + ": " + SdlError() + ")";
}

// The largest scale, at most kMaxDefaultScale, at which the window fits the
// desktop; 1 where none does.
int FittingScale() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  for (int scale = kMaxDefaultScale; scale > 1; --scale) {
    if (scale * kFrameWidth <= usable.w && scale * kFrameHeight <= usable.h) return scale;
  }
  return 1;
}

// The largest 4:3 rectangle inside width x height, centred.
SDL_Rect FourByThree(int width, int height) {
  SDL_Rect frame;
  if (width * 3 > height * 4) {
    frame.h = height;
    frame.w = height * 4 / 3;
  } else {
    frame.w = width;
    frame.h = width * 3 / 4;
  }
  frame.x = (width - frame.w) / 2;
  frame.y = (height - frame.h) / 2;
  return frame;
}

// Whether libwayland can find a compositor to ask: without one of these it
// gives up, after a complaint on standard error.
bool WaylandReachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return std::getenv("WAYLAND_SOCKET") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr ||
         (display != nullptr && display[0] == '/');
}

// The video drivers to try, in SDL's order, as SDL_VIDEODRIVER takes them.
// Where no display can be reached SDL would settle for a driver that shows
// nothing (offscreen, dummy), and the program would wait for keys that no
// one can type: those are left out, as is Wayland where it cannot answer.
std::string DisplayDrivers() {
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    if (name == "wayland" && !WaylandReachable()) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  return drivers;
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// What the events handled so far ask for.
struct Pending {
  bool key = false;     // a code went into the key queue
  bool redraw = false;  // the window needs its picture again
};

class Window final : public Screen {
 public:
  Window(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      if (info.max_texture_width > 0) maxFactor_ = std::min(maxFactor_, info.max_texture_width / kScreenWidth);
      if (info.max_texture_height > 0) maxFactor_ = std::min(maxFactor_, info.max_texture_height / kScreenHeight);
      maxFactor_ = std::max(maxFactor_, 1);
    }
  }

  ~Window() override {
    DestroyTextures();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The texture that takes the page; false, with the reason, where there is
  // none.
  bool CreatePageTexture(std::string& error) {
    page_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (page_ == nullptr) {
      error = NoWindow("no texture");
      return false;
    }
    SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
    return true;
  }

  void Show(const Page& page, const Palette& palette) override {
    // Kept for PrintScreen and for a renderer that loses its textures.
    shown_ = page;
    shownPalette_ = palette;
    Upload();
    Present();
  }

  void Pump(bool wait) override {
    Pending pending;
    Drain(pending);
    SDL_Event event;
    if (wait) {
      while (!pending.key) {
        if (pending.redraw) {
          Present();
          pending.redraw = false;
        }
        if (SDL_WaitEvent(&event) == 0) {
          std::fprintf(stderr, "armsim: the window stopped delivering events (%s); leaving\n", SdlError().c_str());
          closed_ = true;
          PushKey(kEscape);
          return;
        }
        Handle(event, pending);
        Drain(pending);
      }
    } else if (!pending.key && SDL_WaitEventTimeout(&event, kIdleWaitMs) != 0) {
      Handle(event, pending);
      Drain(pending);
    }
    if (pending.redraw) Present();
  }

 private:
  void Drain(Pending& pending) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event, pending);
    // Once the window is closed every request for keys gets an Escape, so
    // that it is not lost behind a full key queue.
    if (closed_) {
      PushKey(kEscape);
      pending.key = true;
    }
  }

  void Handle(const SDL_Event& event, Pending& pending) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_KEYDOWN: {
        const KeyPress press = TranslateKeyDown(event.key.keysym, event.key.repeat != 0);
        if (press.command == WindowCommand::kToggleFullScreen) {
          ToggleFullScreen();
          pending.redraw = true;
        } else if (press.command == WindowCommand::kSaveScreenshot) {
          SaveScreenshot();
        }
        for (int i = 0; i < press.count; ++i) PushKey(press.codes[static_cast<size_t>(i)]);
        pending.key = pending.key || press.count > 0;
        break;
      }
      case SDL_TEXTINPUT:
        for (const char code : TranslateText(event.text.text)) {
          PushKey(static_cast<uint8_t>(code));
          pending.key = true;
        }
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_RESTORED:
            pending.redraw = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // The key-up of a modifier released in another window never
            // comes here: without this, Alt+Tab would leave Alt held.
            SDL_SetModState(KMOD_NONE);
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        pending.redraw = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone: make them again from the page kept.
        DestroyTextures();
        if (std::string error; !CreatePageTexture(error)) {
          std::fprintf(stderr, "armsim: %s\n", error.c_str());
        }
        Upload();
        pending.redraw = true;
        break;
      default:
        break;
    }
  }

  // Converts the page kept into the page texture, once a frame.
  void Upload() {
    if (page_ == nullptr) return;
    Uint32 format = 0;
    SDL_QueryTexture(page_, &format, nullptr, nullptr, nullptr);
    SDL_PixelFormat* pixelFormat = SDL_AllocFormat(format);
    if (pixelFormat == nullptr) return;
    PixelTable table;
    for (size_t i = 0; i < table.size(); ++i) {
      const uint32_t rgb = shownPalette_[i];
      table[i] = SDL_MapRGB(pixelFormat, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                            static_cast<Uint8>(rgb));
    }
    SDL_FreeFormat(pixelFormat);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(page_, nullptr, &pixels, &pitch) != 0) return;
    ConvertPage(shown_, table, static_cast<uint32_t*>(pixels), pitch / static_cast<int>(sizeof(uint32_t)));
    SDL_UnlockTexture(page_);
  }

  // Draws the page texture into the window, letterboxed to 4:3.
  void Present() {
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) return;
    if (page_ == nullptr) return;
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) return;
    const SDL_Rect frame = FourByThree(width, height);
    SDL_Texture* picture = Upscaled(frame);

    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture, nullptr, &frame);
    SDL_RenderPresent(renderer_);
  }

  // Draws the page, scaled up by a whole factor for a frame of that size,
  // into the texture that is then scaled smoothly, and returns that texture;
  // the page itself where no larger texture can be had.
  SDL_Texture* Upscaled(const SDL_Rect& frame) {
    const int wanted = std::clamp(std::max(CeilDiv(frame.w, kScreenWidth), CeilDiv(frame.h, kScreenHeight)), 1,
                                  maxFactor_);
    if (wanted != wantedFactor_) {
      wantedFactor_ = wanted;
      if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
      upscaled_ = nullptr;
      // A renderer short of memory gets a smaller factor; factor 1 is the
      // page itself.
      for (int factor = wanted; factor > 1 && upscaled_ == nullptr; --factor) {
        upscaled_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_TARGET, factor * kScreenWidth,
                                      factor * kScreenHeight);
      }
      if (upscaled_ != nullptr) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
    }
    if (upscaled_ == nullptr || SDL_SetRenderTarget(renderer_, upscaled_) != 0) {
      SDL_SetTextureScaleMode(page_, SDL_ScaleModeLinear);
      return page_;
    }
    SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, page_, nullptr, nullptr);
    return upscaled_;
  }

  void DestroyTextures() {
    if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
    if (page_ != nullptr) SDL_DestroyTexture(page_);
    upscaled_ = nullptr;
    page_ = nullptr;
    wantedFactor_ = 0;
  }

  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      std::fprintf(stderr, "armsim: cannot switch full screen: %s\n", SdlError().c_str());
      return;
    }
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  }

  // Writes the page on view as armsim-YYYYMMDD-HHMMSS.png into the current
  // folder. A second one within the same second gets -2, -3, ... rather than
  // replacing the first.
  void SaveScreenshot() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "armsim-%Y%m%d-%H%M%S", &local);
    std::string path = std::string(stamp) + ".png";
    for (int copy = 2; access(path.c_str(), F_OK) == 0; ++copy) {
      path = std::string(stamp) + "-" + std::to_string(copy) + ".png";
    }
    std::string error;
    if (!WritePng(path, shown_, shownPalette_, error)) {
      std::fprintf(stderr, "armsim: cannot write the screenshot %s: %s\n", path.c_str(), error.c_str());
    }
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* page_ = nullptr;      // the page on view, 640 x 350
  SDL_Texture* upscaled_ = nullptr;  // page_ times a whole factor, nearest-neighbour
  int wantedFactor_ = 0;             // the factor asked for when upscaled_ was made; 0: none yet
  int maxFactor_ = 64;  // the largest factor the renderer takes
  Page shown_ = {};
  Palette shownPalette_ = kStandardPalette;
  bool closed_ = false;  // the user closed the window
};

}  // namespace

std::unique_ptr<Screen> OpenWindow(int scale, std::string& error) {
  // An ordinary window: leave the desktop's compositor and screen saver be.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A driver named in SDL_VIDEODRIVER is the user's choice, whatever it is.
  if (const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER); chosen == nullptr || *chosen == '\0') {
    const std::string drivers = DisplayDrivers();
    if (drivers.empty()) {
      error = "cannot open a window (no display driver)";
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = NoWindow("no display");
    return nullptr;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::string(driver) == "x11") {
    EndOnLostXConnection();
  }
  if (scale == 0) scale = FittingScale();
  SDL_Window* window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kFrameWidth,
                       scale * kFrameHeight, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = NoWindow("no window");
    SDL_Quit();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) {
    error = NoWindow("no renderer");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  auto screen = std::make_unique<Window>(window, renderer);
  if (!screen->CreatePageTexture(error)) return nullptr;
  SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
  SDL_StartTextInput();
  return screen;
}

}  // namespace platform
