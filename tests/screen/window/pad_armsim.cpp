// armsim with gamepads of SDL's own, for the window's tests: the program's
// own main (app/main.cpp is linked in as it is), and beside it a thread that
// plugs in SDL's virtual joysticks and works them as the script named in
// PAD_SCRIPT says, one command a line:
//
//   plug             a game controller (SDL's virtual one, mapped by SDL)
//   plug-joystick    a joystick that no mapping makes a game controller
//   unplug           the one plugged last
//   press NAME       a button by SDL's name ("a", "dpright", "guide"); on a
//                    joystick by number ("b3")
//   release NAME
//   tap NAME         press, then release
//   move NAME VALUE  an axis by SDL's name ("leftx") to VALUE
//   sleep MS
//   wait-for FILE    until FILE exists (a test's sign to go on)
//
// Every command waits until SDL has turned it into its event, as the window
// reads it, so that nothing is lost between two of them, however fast the
// script goes. The change itself is made on the window's thread, as SDL
// reads the joystick there (its Update callback): SDL reads a virtual
// joystick's state without a lock, and a change made meanwhile from here
// could be missed. A script that cannot be followed ends the process with
// status 3 and one line on standard error.

#include <SDL.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 5s;

[[noreturn]] void Fail(int line, const std::string& why) {
  std::fprintf(stderr, "pad script line %d: %s\n", line, why.c_str());
  std::fflush(stderr);
  _exit(3);
}

// The events SDL has pushed so far, as its event watch sees them.
std::mutex mutex;
std::condition_variable pushed;
std::vector<SDL_Event> events;

int Watch(void*, SDL_Event* event) {
  const std::lock_guard<std::mutex> lock(mutex);
  events.push_back(*event);
  pushed.notify_all();
  return 0;
}

// Waits until SDL has pushed an event that `match` takes, after the first
// `from`; false after kTimeout. With `nudge`, wakes the window now and then
// meanwhile (an event of the script's own): it reads a joystick that nothing
// watches only when something wakes it, and a wake that it takes in just
// before the change is made brings no read after it.
template <typename Match>
bool WaitForEvent(size_t from, Match match, bool nudge = false) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  for (;;) {
    if (nudge) {
      SDL_Event event = {};
      event.type = SDL_USEREVENT;
      SDL_PushEvent(&event);
    }
    std::unique_lock<std::mutex> lock(mutex);
    const bool seen = pushed.wait_for(lock, 50ms, [&] {
      for (size_t i = from; i < events.size(); ++i) {
        if (match(events[i])) return true;
      }
      return false;
    });
    if (seen) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
  }
}

size_t EventsSoFar() {
  const std::lock_guard<std::mutex> lock(mutex);
  return events.size();
}

template <typename Ready>
bool WaitUntil(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A change to a virtual joystick, to be made as SDL next reads it.
struct Change {
  bool axis;
  int index;
  int value;
};

// A joystick plugged in, and the changes that wait for SDL to read it.
struct Plugged {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
  bool controller = false;
  std::mutex mutex;
  std::vector<Change> changes;
};

// Every joystick plugged in, kept to the end of the process: SDL calls back
// for one until it lets it go, which may be after the script has ended.
std::deque<Plugged> plugged;

// SDL's Update callback, on the thread that reads the joystick (the
// window's), before it reads it.
void SDLCALL MakeChanges(void* userdata) {
  auto* pad = static_cast<Plugged*>(userdata);
  const std::lock_guard<std::mutex> lock(pad->mutex);
  if (pad->joystick == nullptr) return;
  for (const Change& change : pad->changes) {
    if (change.axis) {
      SDL_JoystickSetVirtualAxis(pad->joystick, change.index, static_cast<Sint16>(change.value));
    } else {
      SDL_JoystickSetVirtualButton(pad->joystick, change.index, static_cast<Uint8>(change.value));
    }
  }
  pad->changes.clear();
}

class Driver {
 public:
  void Run(const std::string& path) {
    std::ifstream script(path);
    if (!script) Fail(0, "cannot read " + path);
    // The window starts SDL's game controllers once its first frame is on
    // view; SDL's events are there before.
    if (!WaitUntil([] { return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0; })) Fail(0, "no game controllers");
    SDL_AddEventWatch(Watch, nullptr);
    std::string text;
    for (int line = 1; std::getline(script, text); ++line) {
      std::istringstream words(text);
      std::string command;
      std::string name;
      words >> command >> name;
      if (command.empty()) continue;
      if (command == "plug" || command == "plug-joystick") {
        Plug(line, command == "plug");
      } else if (command == "unplug") {
        Unplug(line);
      } else if (command == "press" || command == "release") {
        Button(line, name, command == "press");
      } else if (command == "tap") {
        Button(line, name, true);
        Button(line, name, false);
      } else if (command == "move") {
        int value = 0;
        if (!(words >> value)) Fail(line, "no value");
        Move(line, name, value);
      } else if (command == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(name.c_str())));
      } else if (command == "wait-for") {
        if (!WaitUntil([&] { return access(name.c_str(), F_OK) == 0; })) Fail(line, "no " + name);
      } else {
        Fail(line, "no command " + command);
      }
    }
  }

 private:
  void Plug(int line, bool controller) {
    Plugged& pad = plugged.emplace_back();
    pad.controller = controller;
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // A game controller that SDL maps itself, its buttons and axes in the
    // order of SDL's names; or a joystick of a kind that no mapping knows.
    desc.type = controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = controller ? SDL_CONTROLLER_AXIS_MAX : 2;
    desc.nbuttons = controller ? SDL_CONTROLLER_BUTTON_MAX : 8;
    desc.userdata = &pad;
    desc.Update = MakeChanges;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) Fail(line, std::string("cannot plug in: ") + SDL_GetError());
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) Fail(line, std::string("cannot open: ") + SDL_GetError());
    {
      const std::lock_guard<std::mutex> lock(pad.mutex);
      pad.joystick = joystick;
      pad.id = SDL_JoystickInstanceID(joystick);
    }
    // A game controller is the window's once it has opened it; a joystick
    // it never opens.
    if (controller && !WaitUntil([&] { return SDL_GameControllerFromInstanceID(pad.id) != nullptr; })) {
      Fail(line, "the window did not take the game controller");
    }
    live_ = &pad;
  }

  // Has `change` made to the joystick as SDL next reads it.
  void Make(const Change& change) {
    const std::lock_guard<std::mutex> lock(live_->mutex);
    live_->changes.push_back(change);
  }

  void Unplug(int line) {
    Plugged& pad = Live(line);
    live_ = nullptr;
    const size_t from = EventsSoFar();
    // No change made from here on; none is being made once the lock is had.
    // (Nothing of SDL is called under it here: SDL calls back under its own.)
    SDL_Joystick* joystick = nullptr;
    {
      const std::lock_guard<std::mutex> lock(pad.mutex);
      std::swap(joystick, pad.joystick);
    }
    SDL_JoystickClose(joystick);
    int index = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == pad.id) index = i;
    }
    if (index < 0 || SDL_JoystickDetachVirtual(index) != 0) Fail(line, "cannot unplug");
    const auto removed = [&](const SDL_Event& e) {
      return e.type == SDL_JOYDEVICEREMOVED && e.jdevice.which == pad.id;
    };
    if (!WaitForEvent(from, removed)) Fail(line, "no removal");
    // Let go by the window, if it had it.
    if (pad.controller && !WaitUntil([&] { return SDL_GameControllerFromInstanceID(pad.id) == nullptr; })) {
      Fail(line, "the window did not let the game controller go");
    }
  }

  Plugged& Live(int line) const {
    if (live_ == nullptr) Fail(line, "nothing plugged in");
    return *live_;
  }

  void Button(int line, const std::string& name, bool down) {
    const Plugged& pad = Live(line);
    const int button = pad.controller ? SDL_GameControllerGetButtonFromString(name.c_str())
                       : name.size() > 1 && name[0] == 'b' ? std::atoi(name.c_str() + 1)
                                                          : -1;
    if (button < 0) Fail(line, "no button " + name);
    if (button >= (pad.controller ? SDL_CONTROLLER_BUTTON_MAX : 8)) Fail(line, "no button " + name);
    const size_t from = EventsSoFar();
    Make({false, button, down ? SDL_PRESSED : SDL_RELEASED});
    const Uint32 type = pad.controller ? (down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP)
                                       : (down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP);
    const bool seen = WaitForEvent(
        from,
        [&](const SDL_Event& e) {
          return e.type == type && (pad.controller ? e.cbutton.which == pad.id && e.cbutton.button == button
                                                   : e.jbutton.which == pad.id && e.jbutton.button == button);
        },
        true);
    if (!seen) Fail(line, "SDL gave no event for " + name);
  }

  void Move(int line, const std::string& name, int value) {
    const Plugged& pad = Live(line);
    const int axis = SDL_GameControllerGetAxisFromString(name.c_str());
    if (!pad.controller || axis < 0) Fail(line, "no axis " + name);
    const size_t from = EventsSoFar();
    Make({true, axis, value});
    const bool seen = WaitForEvent(
        from,
        [&](const SDL_Event& e) {
          return e.type == SDL_CONTROLLERAXISMOTION && e.caxis.which == pad.id && e.caxis.axis == axis &&
                 e.caxis.value == value;
        },
        true);
    if (!seen) Fail(line, "SDL gave no event for " + name);
  }

  Plugged* live_ = nullptr;  // the one plugged last, while it is
};

// Started before main, so that the program itself is the one armsim runs.
struct StartDriver {
  StartDriver() {
    const char* script = std::getenv("PAD_SCRIPT");
    if (script == nullptr) return;
    std::thread([path = std::string(script)] { Driver().Run(path); }).detach();
  }
} startDriver;

}  // namespace
