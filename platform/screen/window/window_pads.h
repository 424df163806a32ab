#pragma once
// What the window makes of its gamepads, as SDL's game controller API names
// their parts whatever the pad: the buttons as the screens' pad buttons
// (pad.h), and left and right from the D-pad or the left stick, which repeat
// while held as a held key does. Pure: the window hands in SDL's events and
// the time, and pushes what comes out.

#include <SDL.h>

#include <chrono>
#include <optional>
#include <vector>

#include "platform/keys/pad.h"
#include "platform/keys/repeat.h"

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

}  // namespace platform
