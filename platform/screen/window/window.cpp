// The window screen: an SDL2 window that shows the page on view as a VGA
// monitor did, 640 x 350 pixels stretched to a 4:3 picture
// (window_picture.h), and takes its keys from the keyboard (window_keys.h)
// and its gamepads (window_pads.h).
//
// Waiting for a key it sleeps until something comes: a key, an expose, a
// resize, a gamepad's input or a gamepad plugged in (window_pad_watch.h),
// the display going away. A turn held on a gamepad repeats by a timer of its
// own (window_pads.h), only while it is held; a held key repeats as the
// desktop repeats it. Nothing goes on repeating once the window loses the
// focus.
//
// Its title is "armsim: " and the words that the program hands it (the keys,
// the selected joint), or for a few seconds what the window has to tell of
// its own: where a screenshot went, or why it could not be saved
// (caption.h, window_screenshot.h).
//
// It needs a display (X11 or Wayland, or the console through KMS). While
// minimised it shows nothing, and full screen is only what the desktop grants.
// An X server that goes away ends the process at once (window_x11.h); what a
// lost Wayland compositor does is left to SDL. The window keeps no copy of
// the page, only a pointer to the page on view, as the graphics service
// tells what changed.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/keys/keyqueue.h"
#include "platform/keys/pad.h"
#include "platform/os/deadline.h"
#include "platform/report/report.h"
#include "platform/screen/caption.h"
#include "platform/screen/window/window.h"
#include "platform/screen/window/window_keys.h"
#include "platform/screen/window/window_pads.h"
#include "platform/screen/window/window_picture.h"
#include "platform/screen/window/window_screenshot.h"
#include "platform/screen/window/window_sdl.h"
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

using Clock = std::chrono::steady_clock;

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
  bool key = false;          // a code went into the key queue, or the input ended
  bool redraw = false;       // the window needs its picture again
  bool anything = false;     // an event came that the program may want to look after
  bool padsStirred = false;  // the pad watch woke the window since SDL last read the gamepads
};

class Window final : public Screen {
 public:
  Window(std::unique_ptr<SdlStarted> sdl, SdlWindow window, std::unique_ptr<WindowPicture> picture)
      : sdl_(std::move(sdl)), window_(std::move(window)), picture_(std::move(picture)) {}

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void SetCaption(const std::string& caption) override {
    caption_.Set(caption);
    ShowTitle();
  }

  bool WriteFailed() const override { return screenshotFailed_; }

  void Show(const Page& page, const Palette& palette, const Changes& shown, int) override {
    // The page stays as it is until the next Show: for PrintScreen and for
    // a picture made again.
    shown_ = &page;
    shownPalette_ = palette;
    picture_->MarkChanged(shown);
    Present();
  }

  void Pump(const Wait& how) override {
    if (!pads_.tried()) pads_.Start();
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
      // Asleep until an event, the end of the wait, a held turn's repeat, a
      // look at gamepads that nothing watches or the end of a notice in the
      // title, whichever comes first.
      const Clock::time_point wake = std::min({how.until, pads_.NextWake(now), caption_.NextChange()});
      if (!WaitForEvent(wake, pending)) return;
      Drain(pending);
    }
  }

 private:
  // Handles what has come: the gamepads' input, every event waiting, a
  // held turn whose repeat is due, a notice whose time is up.
  void Drain(Pending& pending) {
    pads_.Read();
    pending.padsStirred = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) Handle(event, pending);
    const Clock::time_point now = Clock::now();
    Press(pads_.Repeat(now), pending);
    if (now >= caption_.NextChange()) {
      caption_.Expire(now);
      ShowTitle();
    }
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
    if (const WindowPads::Event pad = pads_.Handle(event, Clock::now()); pad.theirs) {
      // The watch's wake is the window's own: what it woke for follows, as
      // SDL reads the gamepads.
      if (pad.stirred) {
        pending.padsStirred = true;
        return;
      }
      pending.anything = true;
      Press(pad.pressed, pending);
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
          TakeScreenshot();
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
            picture_->Spoilt();
            pending.redraw = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // The key-up of a modifier released in another window never
            // comes here: without this, Alt+Tab would leave Alt held. Nor
            // does a gamepad's release: what they hold is let go.
            SDL_SetModState(KMOD_NONE);
            pads_.LetGo();
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        pending.redraw = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        // Every texture is gone: the picture is made again from the page kept.
        picture_->Lost();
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

  // Brings the picture up to date with the page on view and shows it. A
  // picture that could not be shown is said once, until one is again; it is
  // shown whole at the next page shown or the next expose.
  void Present() {
    if (shown_ == nullptr) return;
    if ((SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) return;
    std::string failure;
    if (picture_->Present(*shown_, shownPalette_, failure)) {
      pictureFailed_ = false;
      return;
    }
    if (!pictureFailed_) {
      Warn("cannot show the picture (" + failure + ": " + SdlError() + "); trying again at the next frame");
    }
    pictureFailed_ = true;
  }

  // The title as it reads now, sent only where it changed: "armsim: " and
  // the words.
  void ShowTitle() {
    const std::string& words = caption_.Text(Clock::now());
    const std::string text = words.empty() ? kTitle : std::string(kTitle) + ": " + words;
    if (text == titleShown_) return;
    titleShown_ = text;
    SDL_SetWindowTitle(window_.get(), text.c_str());
  }

  // Full screen where the desktop grants it; elsewhere the window stays as
  // it was, and that is said once.
  void ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full && !FullScreenGranted(window_.get())) {
      if (!fullScreenRefused_) Warn("cannot switch to full screen: no window manager here grants it");
      fullScreenRefused_ = true;
      return;
    }
    if (SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      Warn("cannot switch full screen: " + SdlError());
      return;
    }
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  }

  // The page on view as a file in the current folder, and where it went in
  // the title for a few seconds. One that cannot be written is said there
  // and on standard error; the session goes on, to end with a failing
  // status.
  void TakeScreenshot() {
    if (shown_ == nullptr) return;
    const Screenshot shot = SaveScreenshot(*shown_, shownPalette_);
    if (!shot.saved) {
      Report(shot.error);
      screenshotFailed_ = true;
    }
    caption_.Notice(shot.notice, Clock::now());
    ShowTitle();
  }

  // In the order they are made, so that each goes before what it was made
  // with: SDL itself last.
  std::unique_ptr<SdlStarted> sdl_;
  SdlWindow window_;
  std::unique_ptr<WindowPicture> picture_;
  WindowPads pads_;

  const Page* shown_ = nullptr;  // the page on view, as the last Show gave it
  Palette shownPalette_ = kStandardPalette;
  bool pictureFailed_ = false;  // the last picture could not be shown, and that was said
  Caption caption_;                 // the words of the title
  std::string titleShown_;          // the title as SDL has it
  bool screenshotFailed_ = false;   // a screenshot could not be written
  bool fullScreenRefused_ = false;  // full screen was asked for where none is granted, and that was said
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
  // From here on, each of SDL's objects frees itself on the way out.
  auto sdl = std::make_unique<SdlStarted>();
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::string(driver) == "x11") {
    EndOnLostXConnection();
  }
  scale = ChooseScale(scale);
  SdlWindow window(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kFrameWidth,
                                    scale * kFrameHeight, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE));
  if (window == nullptr) {
    error = NoWindow("no window");
    return nullptr;
  }
  std::unique_ptr<WindowPicture> picture = OpenPicture(window.get(), error);
  if (picture == nullptr) return nullptr;
  SDL_SetWindowMinimumSize(window.get(), kMinWindowWidth, kMinWindowHeight);
  SDL_StartTextInput();
  return std::make_unique<Window>(std::move(sdl), std::move(window), std::move(picture));
}

}  // namespace platform
