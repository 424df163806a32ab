// armsim with gamepads of SDL's own, for the window's tests: the program's
// own main (app/main.cpp is linked in as it is), and beside it a thread that
// plugs in SDL's virtual joysticks and works them as the script named in
// PAD_SCRIPT says, one command a line:
//
//   plug             a game controller (SDL's virtual one, mapped by SDL)
//   plug-joystick    a joystick that no mapping makes a game controller
//   unplug           the one plugged last
//   press NAME       a button by SDL's name ("a", "dpright", "guide"); on a
//                    joystick by number ("b3"), with an event that wakes the
//                    window to look
//   release NAME
//   tap NAME         press, then release
//   move NAME VALUE  an axis by SDL's name ("leftx") to VALUE
//   sleep MS
//   wait-for FILE    until FILE exists (a test's sign to go on)
//
// Every command waits until SDL has turned it into its event, as the window
// reads it, so that nothing is lost between two of them, however fast the
// script goes. A script that cannot be followed ends the process with
// status 3 and one line on standard error.

#include <SDL.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 10s;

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
// `from`; false after kTimeout.
template <typename Match>
bool WaitForEvent(size_t from, Match match) {
  std::unique_lock<std::mutex> lock(mutex);
  return pushed.wait_for(lock, kTimeout, [&] {
    for (size_t i = from; i < events.size(); ++i) {
      if (match(events[i])) return true;
    }
    return false;
  });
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

struct Plugged {
  SDL_Joystick* joystick;
  SDL_JoystickID id;
  bool controller;
};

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
    const int index = controller ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                             SDL_CONTROLLER_BUTTON_MAX, 0)
                                 : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 0);
    if (index < 0) Fail(line, std::string("cannot plug in: ") + SDL_GetError());
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) Fail(line, std::string("cannot open: ") + SDL_GetError());
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    // A game controller is the window's once it has opened it; a joystick
    // it never opens.
    if (controller && !WaitUntil([&] { return SDL_GameControllerFromInstanceID(id) != nullptr; })) {
      Fail(line, "the window did not take the game controller");
    }
    plugged_.push_back({joystick, id, controller});
  }

  void Unplug(int line) {
    if (plugged_.empty()) Fail(line, "nothing plugged in");
    const Plugged pad = plugged_.back();
    plugged_.pop_back();
    const size_t from = EventsSoFar();
    SDL_JoystickClose(pad.joystick);
    int index = -1;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == pad.id) index = i;
    }
    if (index < 0 || SDL_JoystickDetachVirtual(index) != 0) Fail(line, "cannot unplug");
    if (!WaitForEvent(from, [&](const SDL_Event& e) { return e.type == SDL_JOYDEVICEREMOVED && e.jdevice.which == pad.id; })) {
      Fail(line, "no removal");
    }
    // Let go by the window, if it had it.
    if (pad.controller && !WaitUntil([&] { return SDL_GameControllerFromInstanceID(pad.id) == nullptr; })) {
      Fail(line, "the window did not let the game controller go");
    }
  }

  const Plugged& Last(int line) const {
    if (plugged_.empty()) Fail(line, "nothing plugged in");
    return plugged_.back();
  }

  void Button(int line, const std::string& name, bool down) {
    const Plugged& pad = Last(line);
    const int button = pad.controller ? SDL_GameControllerGetButtonFromString(name.c_str())
                       : name.size() > 1 && name[0] == 'b' ? std::atoi(name.c_str() + 1)
                                                          : -1;
    if (button < 0) Fail(line, "no button " + name);
    const size_t from = EventsSoFar();
    // Virtual game controllers number their buttons as SDL's names go.
    if (SDL_JoystickSetVirtualButton(pad.joystick, button, down ? SDL_PRESSED : SDL_RELEASED) != 0) {
      Fail(line, std::string("cannot press: ") + SDL_GetError());
    }
    // The window looks at a joystick that is no gamepad only when something
    // else wakes it: an event of the script's own.
    if (!pad.controller) {
      SDL_Event nudge = {};
      nudge.type = SDL_USEREVENT;
      SDL_PushEvent(&nudge);
    }
    const Uint32 type = pad.controller ? (down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP)
                                       : (down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP);
    const bool seen = WaitForEvent(from, [&](const SDL_Event& e) {
      return e.type == type && (pad.controller ? e.cbutton.which == pad.id && e.cbutton.button == button
                                               : e.jbutton.which == pad.id && e.jbutton.button == button);
    });
    if (!seen) Fail(line, "SDL gave no event for " + name);
  }

  void Move(int line, const std::string& name, int value) {
    const Plugged& pad = Last(line);
    const int axis = SDL_GameControllerGetAxisFromString(name.c_str());
    if (!pad.controller || axis < 0) Fail(line, "no axis " + name);
    const size_t from = EventsSoFar();
    if (SDL_JoystickSetVirtualAxis(pad.joystick, axis, static_cast<Sint16>(value)) != 0) {
      Fail(line, std::string("cannot move: ") + SDL_GetError());
    }
    const bool seen = WaitForEvent(from, [&](const SDL_Event& e) {
      return e.type == SDL_CONTROLLERAXISMOTION && e.caxis.which == pad.id && e.caxis.axis == axis &&
             e.caxis.value == value;
    });
    if (!seen) Fail(line, "SDL gave no event for " + name);
  }

  std::vector<Plugged> plugged_;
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
