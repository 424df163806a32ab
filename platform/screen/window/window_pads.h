#pragma once
// The window's gamepads, as SDL's game controller API names their parts
// whatever the pad: the buttons as the screens' pad buttons (pad.h), and
// left and right from the D-pad or the left stick, which repeat while held
// as a held key does.
//
// PadTurns is pure: it is handed SDL's events and the time, and says what
// they press. WindowPads holds the gamepads themselves: it opens those
// plugged in, lets go of those unplugged, and has the pad watch
// (window_pad_watch.h) wake the window when one of them stirs, or says how
// often they must be looked at where nothing can watch them.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/keys/pad.h"
#include "platform/keys/repeat.h"
#include "platform/screen/window/window_pad_watch.h"
#include "platform/screen/window/window_sdl.h"

namespace platform {

// The pad button of a game controller button (SDL_GameControllerButton), the
// face buttons by where they sit; none for a button that maps to nothing
// (Guide, the sticks pressed in, D-pad up and down, paddles, the touchpad).
std::optional<PadButton> PadButtonOf(int button);

// Where the left stick presses a turn and lets it go (pad.h), in SDL's
// units: 32768 is its whole travel either way.
constexpr int kStickTravel = 32768;
constexpr int kStickPressAxis = static_cast<int>(kStickPress * kStickTravel);
constexpr int kStickReleaseAxis = static_cast<int>(kStickRelease * kStickTravel);

class PadTurns {
 public:
  using Clock = std::chrono::steady_clock;
  // A held turn repeats as every held control does (repeat.h).
  static constexpr Clock::duration kRepeatDelay = std::chrono::milliseconds(kRepeatDelayMs);
  static constexpr Clock::duration kRepeatInterval = std::chrono::milliseconds(kRepeatIntervalMs);

  // A button of pad `pad` (SDL's instance id) went down or up at `now`: the
  // pad button it presses, if any. Only a turn newly held repeats.
  std::optional<PadButton> Button(SDL_JoystickID pad, int button, bool down, Clock::time_point now);
  // An axis of pad `pad` moved to `value`: the left stick's x axis may press
  // a turn, or let one go.
  std::optional<PadButton> Axis(SDL_JoystickID pad, int axis, int value, Clock::time_point now);
  // Pad `pad` is gone: whatever it held is let go.
  void Forget(SDL_JoystickID pad);
  // Everything held is let go: nothing goes on repeating (the window lost
  // the focus, and the button's release may never come to it).
  void LetGo();

  // When the held turn repeats next; Clock::time_point::max() for never.
  Clock::time_point NextRepeat() const;
  // The held turn, where its repeat is due at `now`; the next is due a
  // period later, and never within half a period from now: repeats that
  // come late do not come in a burst.
  std::optional<PadButton> Repeat(Clock::time_point now);

 private:
  // What one pad holds: left and right on the D-pad, and the stick's side.
  struct Held {
    SDL_JoystickID pad;
    bool dpad[2];  // left, right
    int stick;     // -1 left, 1 right, 0 neither
    bool Holds(int side) const { return dpad[side] || stick == (side == 0 ? -1 : 1); }
  };
  // The turn that repeats: the last one pressed, while it is held.
  struct Repeating {
    SDL_JoystickID pad;
    int side;
    Clock::time_point due;
  };

  Held& Of(SDL_JoystickID pad);
  // Side `side` of `held` held before as `before`, now as it is.
  std::optional<PadButton> Turn(const Held& held, int side, bool before, Clock::time_point now);

  std::vector<Held> held_;
  std::optional<Repeating> repeating_;
};

class WindowPads {
 public:
  using Clock = PadTurns::Clock;

  // What an SDL event was to the gamepads.
  struct Event {
    bool theirs = false;  // a gamepad's event, or the watch's wake
    bool stirred = false;  // the watch's wake: their input may wait to be read
    std::optional<PadButton> pressed;
  };

  WindowPads() = default;
  // The watch first, so that it wakes nothing more; then the gamepads.
  ~WindowPads();
  WindowPads(const WindowPads&) = delete;
  WindowPads& operator=(const WindowPads&) = delete;

  // Gamepads from now on, where SDL has them: those plugged in now and any
  // plugged in later, which SDL announces as events. Once, at the first
  // wait for keys: the first frame has no need to wait for them.
  void Start();
  bool tried() const { return tried_; }

  // Has SDL read the gamepads' input, which it does only when asked.
  void Read();
  // What `event` is to the gamepads, taken note of.
  Event Handle(const SDL_Event& event, Clock::time_point now);
  // The held turn, where its repeat is due at `now`.
  std::optional<PadButton> Repeat(Clock::time_point now) { return turns_.Repeat(now); }
  // Everything held is let go (the window lost the focus).
  void LetGo() { turns_.LetGo(); }
  // When the window must wake for the gamepads next, asleep from `now`: a
  // held turn's repeat, or a look at gamepads that nothing watches;
  // Clock::time_point::max() for never.
  Clock::time_point NextWake(Clock::time_point now) const;

 private:
  void Take(int index);
  void Drop(SDL_JoystickID id);
  void WatchThem();
  // Called from the watch's thread.
  void Wake();

  bool tried_ = false;    // Start has run
  bool started_ = false;  // SDL's game controllers are there
  std::map<SDL_JoystickID, SdlPad> pads_;  // those open, by instance id
  PadTurns turns_;                         // what they hold
  std::unique_ptr<PadWatch> watch_;        // what wakes the window for them
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);  // the event with which the watch wakes it
  std::atomic<bool> wakePending_ = false;       // that event waits in SDL's queue
  bool lookedAt_ = false;  // an open pad that the watch cannot watch: looked at every kPadPoll
};

}  // namespace platform
