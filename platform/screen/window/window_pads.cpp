#include "platform/screen/window/window_pads.h"

#include <algorithm>

namespace platform {

namespace {

constexpr PadButton kTurns[2] = {kPadLeft, kPadRight};

// Where the left stick holds at `value`, having held at `before`.
int StickSide(int value, int before) {
  if (before != 0 && value * before > kStickReleaseAxis) return before;
  if (value >= kStickPressAxis) return 1;
  if (value <= -kStickPressAxis) return -1;
  return 0;
}

}  // namespace

std::optional<PadButton> PadButtonOf(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return kPadSouth;
    case SDL_CONTROLLER_BUTTON_B: return kPadEast;
    case SDL_CONTROLLER_BUTTON_X: return kPadWest;
    case SDL_CONTROLLER_BUTTON_Y: return kPadNorth;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return kPadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return kPadRightShoulder;
    case SDL_CONTROLLER_BUTTON_BACK: return kPadBack;
    case SDL_CONTROLLER_BUTTON_START: return kPadStart;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kPadRight;
    default: return std::nullopt;
  }
}

std::optional<PadButton> PadTurns::Button(SDL_JoystickID pad, int button, bool down, Clock::time_point now) {
  const std::optional<PadButton> pressed = PadButtonOf(button);
  if (!pressed.has_value()) return std::nullopt;
  if (*pressed != kPadLeft && *pressed != kPadRight) return down ? pressed : std::nullopt;
  const int side = *pressed == kPadLeft ? 0 : 1;
  Held& held = Of(pad);
  const bool before = held.Holds(side);
  held.dpad[side] = down;
  return Turn(held, side, before, now);
}

std::optional<PadButton> PadTurns::Axis(SDL_JoystickID pad, int axis, int value, Clock::time_point now) {
  if (axis != SDL_CONTROLLER_AXIS_LEFTX) return std::nullopt;
  Held& held = Of(pad);
  const bool before[2] = {held.Holds(0), held.Holds(1)};
  held.stick = StickSide(value, held.stick);
  // At most one side is newly held: the stick holds one at a time.
  const std::optional<PadButton> left = Turn(held, 0, before[0], now);
  const std::optional<PadButton> right = Turn(held, 1, before[1], now);
  return left.has_value() ? left : right;
}

void PadTurns::Forget(SDL_JoystickID pad) {
  held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const Held& held) { return held.pad == pad; }),
              held_.end());
  if (repeating_.has_value() && repeating_->pad == pad) repeating_.reset();
}

void PadTurns::LetGo() {
  held_.clear();
  repeating_.reset();
}

PadTurns::Clock::time_point PadTurns::NextRepeat() const {
  return repeating_.has_value() ? repeating_->due : Clock::time_point::max();
}

std::optional<PadButton> PadTurns::Repeat(Clock::time_point now) {
  if (!repeating_.has_value() || now < repeating_->due) return std::nullopt;
  repeating_->due = std::max(repeating_->due + kRepeatInterval, now + kRepeatInterval / 2);
  return kTurns[repeating_->side];
}

PadTurns::Held& PadTurns::Of(SDL_JoystickID pad) {
  for (Held& held : held_) {
    if (held.pad == pad) return held;
  }
  held_.push_back({pad, {false, false}, 0});
  return held_.back();
}

std::optional<PadButton> PadTurns::Turn(const Held& held, int side, bool before, Clock::time_point now) {
  const bool holds = held.Holds(side);
  if (holds && !before) {
    repeating_ = Repeating{held.pad, side, now + kRepeatDelay};
    return kTurns[side];
  }
  if (!holds && before && repeating_.has_value() && repeating_->pad == held.pad && repeating_->side == side) {
    repeating_.reset();
  }
  return std::nullopt;
}

}  // namespace platform
