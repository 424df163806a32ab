#include "platform/screen/window/window_pads.h"

#include <algorithm>
#include <string>

#include "platform/report/report.h"

namespace platform {

namespace {

constexpr PadButton kTurns[2] = {kPadLeft, kPadRight};

// Where input devices come and go.
constexpr const char* kInputDevices = "/dev/input";
// How often a gamepad that nothing can watch is looked at (SDL's virtual
// ones, a device file that cannot be opened): as often as a USB gamepad
// reports.
constexpr PadTurns::Clock::duration kPadPoll = std::chrono::milliseconds(8);
// How often gamepads are looked for where nothing watches for them.
constexpr PadTurns::Clock::duration kPadSearch = std::chrono::seconds(2);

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
  // Taken before the update, so that pressing the D-pad while the stick already holds that side is
  // no second press.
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
  // Both sides must be run even if the first gives a press: a stick swung from left to right ends
  // the left repeat above and starts the right one here.
  const std::optional<PadButton> right = Turn(held, 1, before[1], now);
  return left.has_value() ? left : right;
}

void PadTurns::Forget(SDL_JoystickID pad) {
  held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const Held& held) { return held.pad == pad; }),
              held_.end());
  // Repeat does not look at held_, so the turn would go on without this.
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
  // Due at 1000 ms and asked at 1010, the next is 1033; asked at 1200, it is 1216.5.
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
  // Letting go of an older turn leaves a newer one, on either side or another pad, repeating.
  if (!holds && before && repeating_.has_value() && repeating_->pad == held.pad && repeating_->side == side) {
    repeating_.reset();
  }
  return std::nullopt;
}

WindowPads::~WindowPads() {
  watch_.reset();
  pads_.clear();
}

void WindowPads::Start() {
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Warn("no gamepads (" + SdlError() + ")");
    return;
  }
  started_ = true;
  wakeEvent_ = SDL_RegisterEvents(1);
  std::string ignored;
  // Without the watch, the gamepads are looked at now and then instead.
  if (wakeEvent_ != static_cast<Uint32>(-1)) {
    watch_ = PadWatch::Start(kInputDevices, [this] { Wake(); }, ignored);
  }
}

void WindowPads::Read() {
  if (started_) SDL_GameControllerUpdate();
}

WindowPads::Event WindowPads::Handle(const SDL_Event& event, Clock::time_point now) {
  Event what;
  what.theirs = true;
  // The watch's wake: what it woke for follows, as SDL reads the gamepads.
  if (started_ && event.type == wakeEvent_) {
    wakePending_ = false;
    what.stirred = true;
    return what;
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      Take(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      Drop(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      what.pressed =
          turns_.Button(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, now);
      break;
    case SDL_CONTROLLERAXISMOTION:
      what.pressed = turns_.Axis(event.caxis.which, event.caxis.axis, event.caxis.value, now);
      break;
    default:
      what.theirs = false;
      break;
  }
  return what;
}

WindowPads::Clock::time_point WindowPads::NextWake(Clock::time_point now) const {
  Clock::time_point wake = turns_.NextRepeat();
  if (!started_) return wake;
  // How often the gamepads must be looked at for want of a watch that wakes
  // the window for them; never where the watch has them all.
  if (watch_ == nullptr) return std::min(wake, now + (pads_.empty() ? kPadSearch : kPadPoll));
  if (lookedAt_) return std::min(wake, now + kPadPoll);
  return wake;
}

// A gamepad plugged in (or there as the window opened), by SDL's device
// index.
void WindowPads::Take(int index) {
  SdlPad pad(SDL_GameControllerOpen(index));
  if (pad == nullptr) {
    const char* name = SDL_GameControllerNameForIndex(index);
    Warn(std::string("cannot take the gamepad ") + (name != nullptr ? name : "") + " (" + SdlError() + ")");
    return;
  }
  // SDL counts the opens of a pad taken already: this one is let go.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.get()));
  if (!pads_.emplace(id, std::move(pad)).second) return;
  WatchThem();
}

// A gamepad unplugged, by SDL's instance id.
void WindowPads::Drop(SDL_JoystickID id) {
  if (pads_.erase(id) == 0) return;
  turns_.Forget(id);
  WatchThem();
}

// The watch watches the open gamepads' device files; a gamepad that has
// none, or whose file it cannot open, is looked at every kPadPoll.
void WindowPads::WatchThem() {
  std::vector<std::string> paths;
  bool all = true;
  for (const auto& [id, pad] : pads_) {
    const char* path = SDL_GameControllerPath(pad.get());
    if (path == nullptr || *path == '\0') {
      all = false;
    } else {
      paths.emplace_back(path);
    }
  }
  if (watch_ != nullptr && !watch_->Watch(paths)) all = false;
  lookedAt_ = !all;
}

// One wake waits in SDL's queue at most.
void WindowPads::Wake() {
  if (wakePending_.exchange(true)) return;
  SDL_Event event = {};
  event.type = wakeEvent_;
  if (SDL_PushEvent(&event) != 1) wakePending_ = false;
}

}  // namespace platform
