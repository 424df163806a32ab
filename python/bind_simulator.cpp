// The simulator, its pose and its segments, as Python sees them: keys in by
// name or code with their times, the pose, the frames and the session out.

#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/keys/key_codes.h"
#include "platform/keys/key_names.h"
#include "platform/record/session_file.h"
#include "platform/record/session_io.h"
#include "python/bindings.h"
#include "python/key_names.h"
#include "python/pictures.h"
#include "python/pose.h"

namespace pyarmsim {

namespace {

// The default time between keys typed without one.
constexpr int64_t kDefaultInterval = 100;

// SessionFileError, as the module made it.
py::object sessionFileErrorType;

// A simulator as Python holds it: the time between keys that come without
// one, beside the program's own.
struct PySimulator {
  // Holds the keys typed so far and the time of the last one; the methods below read poses, frames
  // and the session from here.
  Simulator core;
  // Milliseconds, 0 or more: the constructor and the property setter both refuse less, and Timed
  // needs that for its unsigned sum. At 0, keys without a time of their own share the time of the
  // key before them.
  int64_t interval = kDefaultInterval;
};

// A key as given: a name, or a code (a 0 and the scan code after it are one
// key).
void AddKeys(const py::handle& item, std::vector<std::vector<uint8_t>>& keys, bool& scanCodeNext) {
  // Appends to keys one entry for each key, holding that key's codes. scanCodeNext carries over
  // from one item to the next, so a 0 and its scan code may be separate arguments.
  if (py::isinstance<py::str>(item)) {
    if (scanCodeNext) throw KeyError("a 0 must be followed by its scan code as a number, not by a name");
    keys.push_back(KeyCodes(item.cast<std::string>()));
    return;
  }
  // bool is a subclass of int in Python: without the second test True would be typed as code 1. It
  // goes on to the type error below instead.
  if (py::isinstance<py::int_>(item) && !py::isinstance<py::bool_>(item)) {
    const long long code = item.cast<long long>();
    // Checked before the narrowing to a byte, which would turn 256 into 0.
    if (code < 0 || code > 255) throw KeyError("key code " + std::to_string(code) + " is outside 0 to 255");
    const auto byte = static_cast<uint8_t>(code);
    // The codes 65, 0, 75 become two keys, {65} and {0, 75}. keys.back() exists here because the
    // flag is set just after a push. A second 0 in a row is taken as the scan code of the first
    // and starts no new key.
    if (scanCodeNext) {
      keys.back().push_back(byte);
      scanCodeNext = false;
    } else {
      keys.push_back({byte});
      scanCodeNext = byte == platform::kKeyExtended;
    }
    return;
  }
  if (py::isinstance<py::list>(item) || py::isinstance<py::tuple>(item)) {
    // The flag goes along by reference, so a pair may also cross the edge of a list: 0, [75] is
    // still one key. An empty list adds nothing.
    for (const py::handle& inner : item) AddKeys(inner, keys, scanCodeNext);
    return;
  }
  // Floats and bools end here, and so do numpy integers, which are not Python ints.
  throw py::type_error("a key is a name (str) or a code (int), or a list of them, not " +
                       std::string(py::str(py::type::of(item)).cast<std::string>()));
}

// The keys at their times: the first at `at` (else one interval after the
// last key), each next one `every` later; the codes of one key come
// together.
std::vector<SessionKey> Timed(const PySimulator& sim, const std::vector<std::vector<uint8_t>>& keys,
                              const py::object& at, const py::object& every) {
  // An explicit `every` applies to this call alone; sim.interval stays as it is.
  const int64_t gap = every.is_none() ? sim.interval : Milliseconds(every, "every");
  std::vector<SessionKey> timed;
  // -1 stands for "no time given", which no real time can be mistaken for.
  int64_t ms = at.is_none() ? -1 : Milliseconds(at, "at");
  int64_t after = sim.core.LastMs();
  for (size_t i = 0; i < keys.size(); ++i) {
    // With the last key at 500 and a gap of 100, three keys without `at` get 600, 700 and 800.
    // With at=1000 and every=50 they get 1000, 1050 and 1100: the first keeps its time and the gap
    // counts from there.
    if (ms < 0 || i > 0) {
      // Both are 0 or more, so their sum fits unsigned; a time past the
      // latest is refused here, before it wraps round as a signed one.
      const uint64_t next = static_cast<uint64_t>(after) + static_cast<uint64_t>(gap);
      if (next > static_cast<uint64_t>(platform::kMaxSessionMs)) {
        throw KeyError("key " + std::to_string(i + 1) + ": the time " + std::to_string(next) +
                       " ms is past the latest, " + std::to_string(platform::kMaxSessionMs) + " ms");
      }
      ms = static_cast<int64_t>(next);
    }
    // The codes of one key share its time and use up no gap between them: {0, 75} at 600 gives two
    // entries at 600, and the next key follows one gap after 600.
    for (const uint8_t code : keys[i]) timed.push_back({ms, code});
    after = ms;
  }
  return timed;
}

// Collects and times the whole call before Type sees any of it, so a bad key at the end also keeps
// the good ones before it from being typed.
void Press(PySimulator& sim, const py::args& items, const py::object& at, const py::object& every) {
  std::vector<std::vector<uint8_t>> keys;
  bool scanCodeNext = false;
  for (const py::handle& item : items) AddKeys(item, keys, scanCodeNext);
  // AddKeys cannot notice this itself, since the scan code might still come in the next item.
  if (scanCodeNext) throw KeyError("the last code is the 0 that starts an extended key: its scan code must follow");
  sim.core.Type(Timed(sim, keys, at, every));
}

// Gives the number that callers add to '0' to get the digit key, so 2 becomes the key '2'. Other
// numbers, bools, strings and floats such as 2.0 share the one error.
int16_t Joint(const py::object& joint) {
  if (py::isinstance<py::int_>(joint) && !py::isinstance<py::bool_>(joint)) {
    const long long value = joint.cast<long long>();
    if (value >= 1 && value <= 3) return static_cast<int16_t>(value);
  }
  throw KeyError("a joint is 1, 2 or 3, not " + py::repr(joint).cast<std::string>());
}

void Turn(PySimulator& sim, const char* arrow, long long steps, const py::object& joint) {
  if (steps < 0) throw KeyError("steps must be 0 or more, not " + std::to_string(steps));
  // So many steps that the last one's time is past the latest: said before
  // a list of them is made, which could not be held.
  if (sim.interval > 0 && steps > platform::kMaxSessionMs / sim.interval) {
    // The limit is divided, since steps times interval could overflow; an interval of 0 skips the
    // division. If the limit were 1000 and the interval 100, 10 steps would pass and 11 would not.
    // This is a first sieve that ignores the time already used: Timed makes the exact check,
    // counting from the last key.
    throw KeyError(std::to_string(steps) + " steps " + std::to_string(sim.interval) +
                   " ms apart end past the latest time, " + std::to_string(platform::kMaxSessionMs) + " ms");
  }
  std::vector<std::vector<uint8_t>> keys;
  // Choosing the joint is a key of its own and takes one interval. After a last key at 500, with
  // an interval of 100, joint 2 and three steps, the digit falls at 600 and the arrows at 700, 800
  // and 900. With 0 steps the joint is still selected.
  if (!joint.is_none()) keys.push_back({static_cast<uint8_t>('0' + Joint(joint))});
  keys.insert(keys.end(), static_cast<size_t>(steps), KeyCodes(arrow));
  sim.core.Type(Timed(sim, keys, py::none(), py::none()));
}

// Splits a message into the parts Python code wants to read separately. The prefix is cut off by
// its length and not compared, so path must be the very string the message was built with; the min
// keeps substr within a shorter message.
[[noreturn]] void RaiseSessionFileError(const std::string& path, const std::string& message) {
  // "cannot play PATH: line N: REASON", as armsim says it.
  std::string rest = message.substr(std::min(message.size(), ("cannot play " + path + ": ").size()));
  // Stays None for an error that belongs to no particular line.
  py::object line = py::none();
  if (rest.rfind("line ", 0) == 0) {
    const size_t colon = rest.find(": ");
    line = py::int_(std::stoll(rest.substr(5, colon - 5)));
    rest = rest.substr(colon + 2);
  }
  // Built by calling the Python type, because the attributes must sit on the instance that is
  // raised. Its text keeps the full message, prefix and line included.
  py::object error = sessionFileErrorType(message + "; nothing was played");
  error.attr("file") = path;
  error.attr("line") = line;
  error.attr("reason") = rest;
  // Sets this instance as the pending Python error; error_already_set then picks it up and carries
  // it through C++ to the caller with its attributes intact.
  PyErr_SetObject(sessionFileErrorType.ptr(), error.ptr());
  throw py::error_already_set();
}

// The file as Python names it: a str, bytes or a path object (os.PathLike).
void Play(PySimulator& sim, const std::filesystem::path& file) {
  // This one string goes to the reader and to both error paths, so the prefix they cut off matches
  // the one in the message.
  const std::string path = file.string();
  std::vector<SessionKey> keys;
  std::string error;
  if (!platform::ReadSessionFile(path, keys, error)) RaiseSessionFileError(path, error);
  try {
    // Keys that were read without complaint can still be refused by the simulator. Its KeyError is
    // given the same prefix, so callers have one exception type to catch for both failures.
    sim.core.Play(keys);
  } catch (const KeyError& fault) {
    RaiseSessionFileError(path, "cannot play " + path + ": " + fault.what());
  }
}

py::array_t<uint8_t> IndexFrame(PySimulator& sim) { return IndexArray(sim.core.Frame()); }

py::array_t<uint8_t> RgbFrame(PySimulator& sim) {
  // Rows, columns, then red, green and blue; FrameRgb writes straight into the array's memory.
  py::array_t<uint8_t> rgb({kFrameHeight, kFrameWidth, 3});
  // Taken in a statement of its own so that Frame() runs before FramePalette(). As arguments of
  // one call the two could run in either order. Rgb43 and Png do the same.
  const platform::Page& page = sim.core.Frame();
  FrameRgb(page, sim.core.FramePalette(), rgb.mutable_data());
  return rgb;
}

// Despite the name, nothing here holds the size to 4:3: width and height go to Stretched as given,
// and the 640 by 480 default comes from the binding.
py::array_t<uint8_t> Rgb43(PySimulator& sim, int width, int height) {
  const platform::Page& page = sim.core.Frame();
  return Stretched(page, sim.core.FramePalette(), width, height);
}

// Also bound as _repr_png_, the method IPython looks for, so a simulator left as the last value of
// a notebook cell shows its screen.
py::bytes Png(PySimulator& sim) {
  const platform::Page& page = sim.core.Frame();
  return py::bytes(FramePng(page, sim.core.FramePalette()));
}

py::bytes Gif(const PySimulator& sim, const py::object& end) { return GifOf(sim.core, end); }

// Works from the two tables of names and member pointers, so a global added to a table appears
// here without a change. The dict is a copy: writing to it does not reach the program.
py::dict GlobalsOf(const GlobalValues& values) {
  py::dict globals;
  for (const ScalarGlobal& scalar : ScalarGlobals()) globals[scalar.name] = values.*scalar.value;
  for (const ArrayGlobal& array : ArrayGlobals()) {
    // The tuple is written out for four elements, so an array global of another length would need
    // its own handling.
    const auto& four = values.*array.value;
    globals[array.name] = py::make_tuple(four[0], four[1], four[2], four[3]);
  }
  return globals;
}

py::tuple Xy(int16_t x, int16_t y) { return py::make_tuple(x, y); }

// Shared by the reprs of Pose and Simulator, so both word a pose alike. A cstat other than 0 reads
// as closed.
std::string Summary(const Pose& pose) {
  return "joint " + std::to_string(pose.selected) + " selected, angles (" + std::to_string(pose.joints[0]) + ", " +
         std::to_string(pose.joints[1]) + ", " + std::to_string(pose.joints[2]) + "), clamp " +
         (pose.cstat != 0 ? "closed" : "open");
}

}  // namespace

void BindSimulator(py::module_& m, const py::object& sessionFileError) {
  // Stored before the classes are bound, because Play raises this type through
  // RaiseSessionFileError.
  sessionFileErrorType = sessionFileError;
  py::class_<Segment>(m, "Segment", "A link or a claw segment as the program computed it, in work-area pixels.")
      .def_property_readonly("start", [](const Segment& s) { return Xy(s.xb, s.yb); }, "(x, y) in pixels")
      .def_property_readonly("end", [](const Segment& s) { return Xy(s.xf, s.yf); },
                             "(x, y) in pixels, as drawn: truncated toward zero")
      .def_property_readonly("end_exact", [](const Segment& s) {
            // The point before the cut to whole pixels: where this gives an x of 120.7, `end`
            // gives 120. Use it where fractions of a pixel matter.
            const Point p = Unrounded(s);
            return py::make_tuple(p.x, p.y);
          }, "(x, y) before truncation, in the program's extended precision rounded to float")
      .def_readonly("angle", &Segment::theta, "absolute angle in degrees, clockwise on the screen from +x")
      .def_readonly("length", &Segment::length)
      .def_readonly("width", &Segment::width)
      .def("__repr__", [](const Segment& s) {
        return "<armsim.Segment (" + std::to_string(s.xb) + ", " + std::to_string(s.yb) + ") -> (" +
               std::to_string(s.xf) + ", " + std::to_string(s.yf) + "), " + std::to_string(s.theta) + " degrees>";
      });

  // Simulator returns a Pose by value, so it is a snapshot: keys typed later do not change one
  // that Python already holds.
  py::class_<Pose>(m, "Pose", "The pose as the program holds it after the keys so far.")
      .def_readonly("selected", &Pose::selected, "the joint that Left and Right turn: 1, 2 or 3")
      .def_property_readonly("angles", [](const Pose& p) { return py::make_tuple(p.joints[0], p.joints[1], p.joints[2]); },
                             "the joint values a1theta, a2phi, a3phi in degrees")
      .def_property_readonly("limits", [](const Pose& p) {
            return py::make_tuple(py::make_tuple(p.minimums[0], p.maximums[0]), py::make_tuple(p.minimums[1], p.maximums[1]),
                                  py::make_tuple(p.minimums[2], p.maximums[2]));
          }, "((min, max) of joint 1, of joint 2, of joint 3)")
      .def_readonly("cstat", &Pose::cstat, "the clamp: 1 closed, 0 open")
      .def_property_readonly("clamp_closed", [](const Pose& p) { return p.cstat != 0; })
      .def_property_readonly("links", [](const Pose& p) { return std::vector<Segment>(p.links.begin(), p.links.end()); },
                             "links 1, 2 and 3")
      .def_property_readonly("claw", [](const Pose& p) { return std::vector<Segment>(p.claw.begin(), p.claw.end()); },
                             "claw segments 0 to 3: 0 and 1 one finger, 2 and 3 the other")
      .def_property_readonly("joints", [](const Pose& p) {
            // Four points from three links: the start of the first, then the end of each. These
            // are the truncated pixels; the exact ends are on the segments in `links`.
            return py::make_tuple(Xy(p.links[0].xb, p.links[0].yb), Xy(p.links[0].xf, p.links[0].yf),
                                  Xy(p.links[1].xf, p.links[1].yf), Xy(p.links[2].xf, p.links[2].yf));
          }, "the shoulder, the elbow, the wrist and the hand (the end of link 3), in pixels")
      .def_property_readonly("tips", [](const Pose& p) {
            // Segments 1 and 3 are the second of each finger's pair, so their ends are the tips.
            return py::make_tuple(Xy(p.claw[1].xf, p.claw[1].yf), Xy(p.claw[3].xf, p.claw[3].yf));
          }, "the two finger tips, in pixels")
      .def_property_readonly("origin", [](const Pose& p) { return Xy(p.origin[0], p.origin[1]); },
                             "the work area's top-left corner on the screen: add it to a work-area pixel")
      .def("__repr__", [](const Pose& pose) { return "<armsim.Pose " + Summary(pose) + ">"; });

  py::class_<PySimulator>(m, "Simulator", "armsim from its start-up: keys in, the pose and the frames out.")
      .def(py::init([](int64_t interval) {
             // Refused before the simulator is built, with the same limit and message as the
             // interval setter.
             if (interval < 0) throw KeyError("interval must be 0 ms or more, not " + std::to_string(interval));
             auto sim = std::make_unique<PySimulator>();
             sim->interval = interval;
             return sim;
           }),
           py::arg("interval") = kDefaultInterval)
      .def("press", &Press, py::arg("at") = py::none(), py::arg("every") = py::none())
      .def("select", [](PySimulator& sim, const py::object& joint) {
             // The outer braces list the keys and the inner ones the codes of a key: this is one
             // key with one code. Like a typed key, it comes one interval after the last and moves
             // `time` on.
             sim.core.Type(Timed(sim, {{static_cast<uint8_t>('0' + Joint(joint))}}, py::none(), py::none()));
           }, py::arg("joint"))
      .def("left", [](PySimulator& sim, long long steps, const py::object& joint) { Turn(sim, "ArrowLeft", steps, joint); },
           py::arg("steps") = 1, py::arg("joint") = py::none())
      .def("right", [](PySimulator& sim, long long steps, const py::object& joint) { Turn(sim, "ArrowRight", steps, joint); },
           py::arg("steps") = 1, py::arg("joint") = py::none())
      .def("toggle_clamp", [](PySimulator& sim) { sim.core.Type(Timed(sim, {KeyCodes("Space")}, py::none(), py::none())); })
      .def("play", &Play, py::arg("path"))
      .def("session_file", [](const PySimulator& sim) { return platform::FormatSession(sim.core.Session(), platform::KeyName); })
      .def("gif", &Gif, py::arg("end") = py::none())
      .def_property_readonly("frame", &IndexFrame)
      .def("rgb", &RgbFrame)
      .def("rgb43", &Rgb43, py::arg("width") = 640, py::arg("height") = 480)
      .def("png", &Png)
      .def("_repr_png_", &Png)
      .def_property_readonly("pose", [](const PySimulator& sim) { return ReadPose(sim.core.Values(), sim.core.Selected()); })
      .def("globals", [](const PySimulator& sim) { return GlobalsOf(sim.core.Values()); })
      .def_property_readonly("selected", [](const PySimulator& sim) { return sim.core.Selected(); })
      .def_property_readonly("ended", [](const PySimulator& sim) { return sim.core.Ended(); })
      .def_property_readonly("frames_shown", [](const PySimulator& sim) { return sim.core.FramesShown(); })
      .def_property_readonly("time", [](const PySimulator& sim) { return sim.core.LastMs(); })
      .def_property_readonly("keys", [](const PySimulator& sim) {
        // One tuple for each code, not for each key: an extended key shows as two tuples with the
        // same time.
        py::list keys;
        for (const SessionKey& key : sim.core.Session()) keys.append(py::make_tuple(key.ms, key.code));
        return keys;
      })
      .def_property("interval", [](const PySimulator& sim) { return sim.interval; },
                    [](PySimulator& sim, int64_t interval) {
                      // On a refusal the old interval stays. A new one affects later keys only,
                      // since those already typed carry their own times.
                      if (interval < 0) throw KeyError("interval must be 0 ms or more, not " + std::to_string(interval));
                      sim.interval = interval;
                    })
      .def("__repr__", [](const PySimulator& sim) {
        // Reads the pose afresh on each call, so the text follows the keys typed so far; ", ended"
        // appears once the program has ended.
        return "<armsim.Simulator " + Summary(ReadPose(sim.core.Values(), sim.core.Selected())) + ", " +
               std::to_string(sim.core.FramesShown()) + " frames shown" + (sim.core.Ended() ? ", ended" : "") + ">";
      });

}

}  // namespace pyarmsim
