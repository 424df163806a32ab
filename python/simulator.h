#pragma once
// One armsim inside another program (the Python module): the program's own
// start-up, event-loop passes, kinematics and drawing on the headless
// screen, for as many simulators as are made, each independent of the
// others.
//
// The program keeps its state in globals, and the graphics mode its pages in
// statics. A simulator keeps its own copy of the globals and of the event
// loop's locals, and brings them in around each call (program_globals.h).
// The pages are shared: a frame is drawn only when it is looked at, from the
// globals, on the page that the event loop would have drawn it on. Every
// frame repaints the work area and the control panel whole and sets all the
// drawing state it uses, and the rest of both pages is the static screen, so
// the page then shows exactly this simulator's frame whatever was drawn on it
// before.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/raster/page.h"
#include "platform/record/session_file.h"
#include "python/program_globals.h"

namespace pyarmsim {

using platform::SessionKey;

// A call that the program could not take as it stands; nothing changed.
class KeyError : public std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};
// The program has ended (Escape): it reads no more keys.
class EndedError : public std::logic_error {
  using std::logic_error::logic_error;
};

class Simulator {
 public:
  // The program's start-up: the simulator state at its start values, the
  // first pose, joint 3 selected, the first frame shown.
  Simulator();

  // Types `keys` as the event loop reads them, one pass each: the 0 of an
  // extended key with its scan code, which Modify reads. Throws KeyError
  // (a time that goes back or past the limit, a 0 with no scan code after
  // it, a key after an Escape) or EndedError, and then nothing has changed.
  void Type(std::span<const SessionKey> keys);
  // As Type, for a played session file: keys after an Escape are not read,
  // as the program reads none.
  void Play(std::span<const SessionKey> keys);

  bool Ended() const { return done_ != 0; }
  // The joint the arrow keys turn: main's `arm`.
  int16_t Selected() const { return arm_; }
  // Every code that getch delivered, with its time.
  const std::vector<SessionKey>& Session() const { return session_; }
  int64_t LastMs() const { return session_.empty() ? 0 : session_.back().ms; }
  // The frames shown so far, the first at start-up included.
  int64_t FramesShown() const { return framesShown_; }
  // The program's globals as this simulator holds them.
  const GlobalValues& Values() const { return globals_; }

  // The frame on view, drawn where it is not yet; valid until the next call
  // of any simulator.
  const platform::Page& Frame();
  const platform::Palette& FramePalette() const;

 private:
  // Checks keys before any of them is typed; `played`: keys after an Escape
  // are left unread rather than refused. Returns how many are read.
  size_t Check(std::span<const SessionKey> keys, bool played) const;
  void Read(std::span<const SessionKey> keys);
  friend std::string SessionGif(std::span<const SessionKey> keys, int64_t endMs);

  GlobalValues globals_{};
  int16_t arm_ = 3;
  int16_t done_ = 0;
  int64_t framesShown_ = 0;
  std::vector<SessionKey> session_;
  uint64_t id_;          // this simulator among all made in the process
  uint64_t generation_;  // changes with every frame shown
};

// The globals as the program leaves them with the joints at `joints` and the
// clamp as `cstat` says, from the start-up values: Modify's pose, for a
// target of the reaching task. The joint values must lie within their limits.
GlobalValues PoseAt(const std::array<int16_t, 3>& joints, int16_t cstat);

// The GIF that armsim records of `keys` played from start-up, with the last
// frame leaving the screen at `endMs` (the Escape that ends the session).
// Throws KeyError for keys that Simulator::Play would refuse, and
// std::runtime_error where the GIF cannot be made.
std::string SessionGif(std::span<const SessionKey> keys, int64_t endMs);

}  // namespace pyarmsim
