// The window screen: an SDL2 window that shows the page on view as a VGA
// monitor did, 640 x 350 pixels stretched to a 4:3 picture, and takes its
// keys from the keyboard and its gamepads.
//
// Waiting for a key it sleeps until something comes: a key, an expose, a
// resize, a gamepad's input or a gamepad plugged in (window_pad_watch.h),
// the display going away. A turn held on a gamepad repeats by a timer of its
// own (window_pads.h), only while it is held; a held key repeats as the
// desktop repeats it. Nothing goes on repeating once the window loses the
// focus.
//
// Its title is "armsim: " and the words that the program hands it (the keys,
// the selected joint).
//
// It needs a display (X11 or Wayland, or the console through KMS). While
// minimised it shows nothing, and full screen is only what the desktop grants.
// An X server that goes away ends the process at once (window_x11.h); what a
// lost Wayland compositor does is left to SDL.
//
// The picture is made on the processor (stretch.h), straight at the size of
// the 4:3 frame inside the window's drawable, and copied to the screen 1:1:
// no scaling is left to a renderer, which on a machine without a graphics
// driver would do it on the processor too, at many times the cost. Only the
// rows that show page rows that changed since the last frame are made again
// and sent on, as the graphics service tells what changed: the window keeps
// no copy of the page, only a pointer to the page on view.
//
// They go into SDL's window surface, which on X11 is shared memory with the
// X server, and need no graphics driver at all. Where the window's pixels
// are not its points (a high-resolution desktop that scales windows), and
// where the user names a render driver (SDL_RENDER_DRIVER), they go through
// a renderer instead, as a streaming texture of the picture's size.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/raster/convert.h"
#include "platform/keys/keyqueue.h"
#include "platform/keys/pad.h"
#include "platform/os/deadline.h"
#include "platform/record/png_file.h"
#include "platform/report/report.h"
#include "platform/screen/window/window.h"
#include "platform/raster/stretch.h"
#include "platform/screen/window/window_keys.h"
#include "platform/screen/window/window_pad_watch.h"
#include "platform/screen/window/window_pads.h"
#include "platform/screen/window/window_x11.h"

namespace platform {

namespace {

constexpr const char* kTitle = "armsim";
// The 4:3 frame at scale 1.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;
constexpr int kMaxDefaultScale = 2;
constexpr int kMinWindowWidth = 160;
constexpr int kMinWindowHeight = 120;
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

using Clock = std::chrono::steady_clock;
// Where input devices come and go.
constexpr const char* kInputDevices = "/dev/input";
// How often a gamepad that nothing can watch is looked at (SDL's virtual
// ones, a device file that cannot be opened): as often as a USB gamepad
// reports.
constexpr Clock::duration kPadPoll = std::chrono::milliseconds(8);
// How often gamepads are looked for where nothing watches for them.
constexpr Clock::duration kPadSearch = std::chrono::seconds(2);

std::string SdlError() {
  std::string reason = SDL_GetError();
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return reason.empty() ? "no reason given" : reason;
}

std::string NoWindow(const char* step) {
  return std::string("cannot open a window (") + step + ": " + SdlError() + ")";
}

// Why no display could be had, naming those that the environment names
// (DISPLAY, WAYLAND_DISPLAY) first, and SDL's own words after them.
std::string NoDisplay() {
  std::string named;
  constexpr std::pair<const char*, const char*> kNames[] = {{"DISPLAY", "the display "},
                                                            {"WAYLAND_DISPLAY", "the Wayland display "}};
  for (const auto& [variable, kind] : kNames) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    named += (named.empty() ? "" : " or ") + std::string(kind) + value;
  }
  const std::string sdl = " (SDL: " + SdlError() + ")";
  if (named.empty()) return "cannot open a window: no display is named in DISPLAY or WAYLAND_DISPLAY" + sdl;
  return "cannot open a window on " + named + sdl;
}

std::string Size(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The window's scale: `asked`, or for 0 the largest up to kMaxDefaultScale;
// either way no larger than fits the desktop, where its size is known, and 1
// at least. A scale asked for that does not fit is said.
int ChooseScale(int asked) {
  SDL_Rect usable;
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  int scale = asked != 0 ? asked : known ? kMaxDefaultScale : 1;
  while (known && scale > 1 && (scale * kFrameWidth > usable.w || scale * kFrameHeight > usable.h)) --scale;
  if (asked > scale) {
    Warn("ARMSIM_SCALE=" + std::to_string(asked) + " (" + Size(asked * kFrameWidth, asked * kFrameHeight) +
           ") does not fit the desktop (" + Size(usable.w, usable.h) + "): the window opens at scale " +
           std::to_string(scale) + " (" + Size(scale * kFrameWidth, scale * kFrameHeight) + ")");
  }
  return scale;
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

// Whether the picture should go through a renderer rather than the window
// surface: where the user names a render driver, and where the window has
// more pixels than points, as SDL's surface may have only the points.
bool UseRenderer(SDL_Window* window) {
  if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver != nullptr && *driver != '\0') return true;
  int width = 0;
  int height = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
  return pixelWidth != width || pixelHeight != height;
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

// What the events handled so far ask for.
struct Pending {
  bool key = false;       // a code went into the key queue, or the input ended
  bool redraw = false;    // the window needs its picture again
  bool anything = false;  // an event came that the program may want to look after
  bool padsStirred = false;  // the pad watch woke the window since SDL last read the gamepads
};

class Window final : public Screen {
 public:
  // Without a renderer, the picture goes into the window surface.
  // `textureFormat` is kTextureFormat's, the window's to free.
  Window(SDL_Window* window, SDL_Renderer* renderer, SDL_PixelFormat* textureFormat)
      : window_(window), renderer_(renderer), textureFormat_(textureFormat) {
    SDL_RendererInfo info;
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0) {
      if (info.max_texture_width > 0) maxWidth_ = info.max_texture_width;
      if (info.max_texture_height > 0) maxHeight_ = info.max_texture_height;
    }
  }

  ~Window() override {
    // First, so that it wakes nothing more.
    watch_.reset();
    for (const auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    DestroyPicture();
    SDL_FreeFormat(textureFormat_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Gamepads from now on, where SDL has them: those plugged in now and any
  // plugged in later. Once the first frame is on view, at the first wait for
  // keys: it has no need to wait for them.
  void StartPads() {
    padsTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      Warn("no gamepads (" + SdlError() + ")");
      return;
    }
    padsStarted_ = true;
    wakeEvent_ = SDL_RegisterEvents(1);
    std::string ignored;
    // Without the watch, the gamepads are looked at now and then instead.
    if (wakeEvent_ != static_cast<Uint32>(-1)) {
      watch_ = PadWatch::Start(kInputDevices, [this] { WakeForPads(); }, ignored);
    }
  }

  // The picture for the window as it opens; false, with the reason, where
  // the window has no surface or the renderer no texture for it.
  bool PreparePicture(std::string& error) {
    if (renderer_ == nullptr) {
      if (SDL_GetWindowSurface(window_) == nullptr) {
        error = NoWindow("no window surface");
        return false;
      }
      return true;
    }
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0 ||
        !FitPicture(FourByThree(width, height))) {
      error = NoWindow("no texture");
      return false;
    }
    return true;
  }

  void SetCaption(const std::string& caption) override {
    SDL_SetWindowTitle(window_, (std::string(kTitle) + (caption.empty() ? "" : ": " + caption)).c_str());
  }

  bool WriteFailed() const override { return screenshotFailed_; }

  void Show(const Page& page, const Palette& palette, const Changes& shown, int) override {
    // The page stays as it is until the next Show: for PrintScreen and for
    // a picture made again.
    shown_ = &page;
    shownPalette_ = palette;
    if (stretch_ != nullptr) stretch_->MarkChanged(shown);
    Present();
  }

  void Pump(const Wait& how) override {
    if (!padsTried_) StartPads();
    Pending pending;
    Drain(pending);
    for (;;) {
      if (pending.redraw) {
        Present();
        pending.redraw = false;
      }
      if (pending.key || (!how.forKey && pending.anything)) return;
      const Clock::time_point now = Clock::now();
      if (now >= how.until) return;
      // What woke the window for the gamepads may have come after SDL last
      // read them: read again rather than sleep.
      if (pending.padsStirred) {
        Drain(pending);
        continue;
      }
      // Asleep until an event, the end of the wait, a held turn's repeat or
      // a look at gamepads that nothing watches, whichever comes first.
      Clock::time_point wake = std::min(how.until, turns_.NextRepeat());
      if (const std::optional<Clock::duration> look = PadLook(); look.has_value()) wake = std::min(wake, now + *look);
      if (!WaitForEvent(wake, pending)) return;
      Drain(pending);
    }
  }

 private:
  // Handles what has come: the gamepads' input, every event waiting, and a
  // held turn whose repeat is due.
  void Drain(Pending& pending) {
    // SDL reads the gamepads only when asked.
    if (padsStarted_) SDL_GameControllerUpdate();
    pending.padsStirred = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event, pending);
    Press(turns_.Repeat(Clock::now()), pending);
  }

  // Sleeps until an event comes, or until `until`, and handles it; false
  // where the window stops delivering events, which ends the input.
  bool WaitForEvent(Clock::time_point until, Pending& pending) {
    SDL_Event event;
    if (until == Clock::time_point::max()) {
      if (SDL_WaitEvent(&event) == 0) {
        Report("the window stopped delivering events (" + SdlError() + "); leaving");
        EndInput(pending);
        return false;
      }
    } else if (SDL_WaitEventTimeout(&event, MillisecondsUntil(until)) == 0) {
      return true;
    }
    Handle(event, pending);
    return true;
  }

  // No more keys will come: the program reads Escape, as at the end of any
  // input, and leaves.
  void EndInput(Pending& pending) {
    EndKeys();
    pending.key = true;
  }

  void Handle(const SDL_Event& event, Pending& pending) {
    // The watch's wake is the window's own: what it woke for follows, as
    // SDL reads the gamepads.
    if (event.type == wakeEvent_) {
      wakePending_ = false;
      pending.padsStirred = true;
      return;
    }
    pending.anything = true;
    switch (event.type) {
      case SDL_QUIT:
        // The window closed (or SIGINT, SIGTERM, which SDL turns into this).
        EndInput(pending);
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
            // What the window showed may be gone: all of it is sent again.
            surfaceShown_ = false;
            pending.redraw = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // The key-up of a modifier released in another window never
            // comes here: without this, Alt+Tab would leave Alt held. Nor
            // does a gamepad's release: what they hold is let go.
            SDL_SetModState(KMOD_NONE);
            turns_.LetGo();
            break;
          default:
            break;
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        TakePad(event.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        LetPadGo(event.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        Press(turns_.Button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN,
                            Clock::now()),
              pending);
        break;
      case SDL_CONTROLLERAXISMOTION:
        Press(turns_.Axis(event.caxis.which, event.caxis.axis, event.caxis.value, Clock::now()), pending);
        break;
      case SDL_RENDER_TARGETS_RESET:
        pending.redraw = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone: the picture is made again from the page kept.
        DestroyPicture();
        pending.redraw = true;
        break;
      default:
        break;
    }
  }

  // A gamepad's press, if any, into the key queue.
  void Press(std::optional<PadButton> button, Pending& pending) {
    if (!button.has_value()) return;
    PushPad(*button);
    pending.key = pending.key || KeyWaiting();
  }

  // Called from the watch's thread: one wake waits in SDL's queue at most.
  void WakeForPads() {
    if (wakePending_.exchange(true)) return;
    SDL_Event event = {};
    event.type = wakeEvent_;
    if (SDL_PushEvent(&event) != 1) wakePending_ = false;
  }

  // A gamepad plugged in (or there as the window opened), by SDL's device
  // index.
  void TakePad(int index) {
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (pad == nullptr) {
      const char* name = SDL_GameControllerNameForIndex(index);
      Warn(std::string("cannot take the gamepad ") + (name != nullptr ? name : "") + " (" + SdlError() + ")");
      return;
    }
    // SDL counts the opens of a pad taken already: this one is let go.
    if (!pads_.emplace(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)), pad).second) {
      SDL_GameControllerClose(pad);
      return;
    }
    WatchPads();
  }

  // A gamepad unplugged, by SDL's instance id.
  void LetPadGo(SDL_JoystickID id) {
    const auto found = pads_.find(id);
    if (found == pads_.end()) return;
    SDL_GameControllerClose(found->second);
    pads_.erase(found);
    turns_.Forget(id);
    WatchPads();
  }

  // The watch watches the open gamepads' device files; a gamepad that has
  // none, or whose file it cannot open, is looked at every kPadPoll.
  void WatchPads() {
    std::vector<std::string> paths;
    bool all = true;
    for (const auto& [id, pad] : pads_) {
      const char* path = SDL_GameControllerPath(pad);
      if (path == nullptr || *path == '\0') {
        all = false;
      } else {
        paths.emplace_back(path);
      }
    }
    if (watch_ != nullptr && !watch_->Watch(paths)) all = false;
    padsLookedAt_ = !all;
  }

  // How often the gamepads must be looked at for want of a watch that wakes
  // the window for them; none where the watch has them all.
  std::optional<Clock::duration> PadLook() const {
    if (!padsStarted_) return std::nullopt;
    if (watch_ == nullptr) return pads_.empty() ? kPadSearch : kPadPoll;
    if (padsLookedAt_) return kPadPoll;
    return std::nullopt;
  }

  // Brings the picture up to date with the page on view, at the size of
  // the drawable, and shows it letterboxed.
  void Present() {
    if (shown_ == nullptr) return;
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) return;
    if (renderer_ == nullptr) {
      PresentOnSurface();
    } else {
      PresentOnRenderer();
    }
  }

  // The renderer's part of Present: the rows of the picture that show
  // changed page rows made again in the texture, then the texture shown.
  void PresentOnRenderer() {
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
      PictureFailed("the renderer has no size");
      return;
    }
    const SDL_Rect frame = FourByThree(width, height);
    // A texture that cannot be written is given up for a new one, made
    // whole, before the frame is.
    for (int attempt = 1;; ++attempt) {
      if (!FitPicture(frame)) {
        PictureFailed("no texture for it");
        return;
      }
      if (WriteTexture()) break;
      DestroyPicture();
      if (attempt == 2) {
        PictureFailed("its texture cannot be written");
        return;
      }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture_, nullptr, &frame);
    SDL_RenderPresent(renderer_);
    pictureFailed_ = false;
  }

  // Makes the rows of the picture that changed into the texture; false
  // where it cannot be locked.
  bool WriteTexture() {
    const RowSpan made = stretch_->Update(*shown_, PixelValues(textureFormat_));
    if (made.empty()) return true;
    const SDL_Rect rows = {0, made.first, stretch_->width(), made.last - made.first + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_, &rows, &pixels, &pitch) != 0) return false;
    stretch_->MakeRows(made, static_cast<uint32_t*>(pixels), pitch / static_cast<int>(sizeof(uint32_t)));
    SDL_UnlockTexture(picture_);
    return true;
  }

  // The window surface's part of Present: the rows of the picture that show
  // changed page rows made again in the surface and sent on; all of it, with
  // the black bars around it, after anything that may have spoilt what the
  // window shows. A new surface comes with every new size of the window.
  void PresentOnSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
      PictureFailed("the window has no surface");
      return;
    }
    const SDL_Rect frame = FourByThree(surface->w, surface->h);
    if (stretch_ == nullptr || stretch_->width() != frame.w || stretch_->height() != frame.h) {
      stretch_ = std::make_unique<Stretch>(frame.w, frame.h);
      surfaceShown_ = false;
    }
    if (surface != surface_) surfaceShown_ = false;
    surface_ = surface;
    // A surface of 4-byte pixels has the picture's rows made in it, in its
    // own format; any other has them converted on the way.
    const bool direct = surface->format->BytesPerPixel == 4 && surface->pitch % 4 == 0;
    const RowSpan made = stretch_->Update(*shown_, PixelValues(direct ? surface->format : textureFormat_));
    const RowSpan rows = surfaceShown_ ? made : RowSpan{0, frame.h - 1};
    if (rows.empty()) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
      // The rows made for this frame are not in the surface: all next time.
      surfaceShown_ = false;
      PictureFailed("the window surface cannot be locked");
      return;
    }
    if (!surfaceShown_) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    auto* to = static_cast<uint8_t*>(surface->pixels) +
               static_cast<ptrdiff_t>(frame.y + rows.first) * surface->pitch + frame.x * surface->format->BytesPerPixel;
    const int count = rows.last - rows.first + 1;
    if (direct) {
      stretch_->MakeRows(rows, reinterpret_cast<uint32_t*>(to), surface->pitch / 4);
    } else {
      std::vector<uint32_t> made(static_cast<size_t>(frame.w) * static_cast<size_t>(count));
      stretch_->MakeRows(rows, made.data(), frame.w);
      SDL_ConvertPixels(frame.w, count, kTextureFormat, made.data(), frame.w * 4, surface->format->format, to,
                        surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect sent = {frame.x, frame.y + rows.first, frame.w, count};
    const int status =
        surfaceShown_ ? SDL_UpdateWindowSurfaceRects(window_, &sent, 1) : SDL_UpdateWindowSurface(window_);
    surfaceShown_ = status == 0;
    if (!surfaceShown_) {
      PictureFailed("the window surface cannot be sent");
      return;
    }
    pictureFailed_ = false;
  }

  // A picture that could not be shown: said once, until one is again. The
  // window shows it whole at the next page shown or the next expose.
  void PictureFailed(const std::string& what) {
    if (!pictureFailed_) {
      Warn("cannot show the picture (" + what + ": " + SdlError() + "); trying again at the next frame");
    }
    pictureFailed_ = true;
  }

  // The colours of the page on view in the pixel format `format`.
  PixelTable PixelValues(const SDL_PixelFormat* format) const {
    PixelTable table{};
    for (size_t i = 0; i < table.size(); ++i) {
      const uint32_t rgb = shownPalette_[i];
      table[i] = SDL_MapRGB(format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                            static_cast<Uint8>(rgb));
    }
    return table;
  }

  // A picture and its texture for a frame of that size, unless they are
  // there already. A frame larger than the renderer's textures gets the
  // largest picture they hold, which the renderer then stretches; a renderer
  // short of memory, smaller ones.
  bool FitPicture(const SDL_Rect& frame) {
    int width = frame.w;
    int height = frame.h;
    if (width > maxWidth_ || height > maxHeight_) {
      width = std::min(maxWidth_, maxHeight_ * 4 / 3);
      height = width * 3 / 4;
    }
    if (picture_ != nullptr && stretch_->width() == width && stretch_->height() == height) return true;
    DestroyPicture();
    for (;;) {
      picture_ = SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
      if (picture_ != nullptr) break;
      if (width <= kMinWindowWidth || height <= kMinWindowHeight) return false;
      width /= 2;
      height /= 2;
    }
    SDL_SetTextureScaleMode(picture_, width == frame.w ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    stretch_ = std::make_unique<Stretch>(width, height);
    return true;
  }

  void DestroyPicture() {
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    picture_ = nullptr;
    stretch_.reset();
  }

  // Full screen where the desktop grants it; elsewhere the window stays as
  // it was, and that is said once.
  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full && !FullScreenGranted(window_)) {
      if (!fullScreenRefused_) Warn("cannot switch to full screen: no window manager here grants it");
      fullScreenRefused_ = true;
      return;
    }
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      Warn("cannot switch full screen: " + SdlError());
      return;
    }
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  }

  // Writes the page on view as armsim-YYYYMMDD-HHMMSS.png into the current
  // folder. A second one within the same second gets -2, -3, ... rather than
  // replacing the first. One that cannot be written is said at once; the
  // session goes on, to end with a failing status.
  void SaveScreenshot() {
    if (shown_ == nullptr) return;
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
    if (!WriteScreenshot(path, *shown_, shownPalette_, error)) {
      Report(error);
      screenshotFailed_ = true;
    }
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;            // none: the window surface shows the picture
  SDL_PixelFormat* textureFormat_;    // kTextureFormat
  SDL_Texture* picture_ = nullptr;    // the picture, copied to the window 1:1
  std::unique_ptr<Stretch> stretch_;  // what it holds, made on the processor
  const SDL_Surface* surface_ = nullptr;  // the window surface last written
  bool surfaceShown_ = false;  // the window shows all that surface_ holds, as of the last update
  int maxWidth_ = 16384;              // the largest texture the renderer takes
  int maxHeight_ = 16384;
  bool pictureFailed_ = false;  // the last picture could not be shown, and that was said
  const Page* shown_ = nullptr;  // the page on view, as the last Show gave it
  Palette shownPalette_ = kStandardPalette;
  bool screenshotFailed_ = false;  // a screenshot could not be written
  bool fullScreenRefused_ = false;  // full screen was asked for where none is granted, and that was said

  // The gamepads.
  bool padsTried_ = false;    // StartPads has run
  bool padsStarted_ = false;  // SDL's game controllers are there
  std::map<SDL_JoystickID, SDL_GameController*> pads_;  // those open, by instance id
  PadTurns turns_;                                     // what they hold
  std::unique_ptr<PadWatch> watch_;                    // what wakes the window for them
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);         // the event with which the watch wakes it
  std::atomic<bool> wakePending_ = false;              // that event waits in SDL's queue
  bool padsLookedAt_ = false;  // an open pad that the watch cannot watch: looked at every kPadPoll
};

}  // namespace

std::unique_ptr<Screen> OpenWindow(int scale, std::string& error) {
  // Gamepads are read when the window asks, as it wakes, and not by SDL on
  // its own: SDL would then wake a thousand times a second while it waits
  // for events, whenever one is plugged in.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // The face buttons by where they sit (A south), whatever their labels.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  // An ordinary window: leave the desktop's compositor and screen saver be.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window surface as the video driver has it (X11: shared memory),
  // rather than one that SDL makes through OpenGL where it guesses that
  // faster: finding out opens an OpenGL context, which without a graphics
  // driver loads a compiler of some 100 MB. The environment still decides.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
  // Before SDL_Init: SDL keeps the handler it finds there and puts it back
  // as it closes its connections.
  LetPassWakeupsToClosedWindows();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = NoDisplay();
    return nullptr;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::string(driver) == "x11") {
    EndOnLostXConnection();
  }
  scale = ChooseScale(scale);
  SDL_Window* window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kFrameWidth,
                       scale * kFrameHeight, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    error = NoWindow("no window");
    SDL_Quit();
    return nullptr;
  }
  SDL_Renderer* renderer = nullptr;
  if (UseRenderer(window)) {
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
      error = NoWindow("no renderer");
      SDL_DestroyWindow(window);
      SDL_Quit();
      return nullptr;
    }
  }
  SDL_PixelFormat* textureFormat = SDL_AllocFormat(kTextureFormat);
  if (textureFormat == nullptr) {
    error = NoWindow("no pixel format");
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  auto screen = std::make_unique<Window>(window, renderer, textureFormat);
  if (!screen->PreparePicture(error)) return nullptr;
  SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
  SDL_StartTextInput();
  return screen;
}

}  // namespace platform
