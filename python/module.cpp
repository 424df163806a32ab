// The module `armsim._armsim`: the simulator, its pose and frames, and the
// reaching task's environments, for the package `armsim` (armsim/) to
// export. Everything here calls the program's own code through simulator.h;
// this file only turns Python's values into its and back.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/keys/key_names.h"
#include "platform/record/session_file.h"
#include "platform/record/session_io.h"
#include "platform/keys/key_codes.h"
#include "python/key_names.h"
#include "python/pose.h"
#include "python/reach.h"
#include "python/simulator.h"

namespace py = pybind11;
using namespace pyarmsim;

namespace {

constexpr int kFrameHeight = platform::kScreenHeight;
constexpr int kFrameWidth = platform::kScreenWidth;
// The default time between keys typed without one, and the time the last
// frame of a GIF stays when the session has not ended.
constexpr int64_t kDefaultInterval = 100;
constexpr int64_t kDefaultHold = 2000;
// The largest 4:3 picture made: 16 times the window's smallest.
constexpr int kLargestPicture = 16 * 640;

py::object sessionFileError;

// A simulator as Python holds it: the time between keys that come without
// one, beside the program's own.
struct PySimulator {
  Simulator core;
  int64_t interval = kDefaultInterval;
};

// A key as given: a name, or a code (a 0 and the scan code after it are one
// key).
void AddKeys(const py::handle& item, std::vector<std::vector<uint8_t>>& keys, bool& scanCodeNext) {
  if (py::isinstance<py::str>(item)) {
    if (scanCodeNext) throw KeyError("a 0 must be followed by its scan code as a number, not by a name");
    keys.push_back(KeyCodes(item.cast<std::string>()));
    return;
  }
  if (py::isinstance<py::int_>(item) && !py::isinstance<py::bool_>(item)) {
    const long long code = item.cast<long long>();
    if (code < 0 || code > 255) throw KeyError("key code " + std::to_string(code) + " is outside 0 to 255");
    const auto byte = static_cast<uint8_t>(code);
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
    for (const py::handle& inner : item) AddKeys(inner, keys, scanCodeNext);
    return;
  }
  throw py::type_error("a key is a name (str) or a code (int), or a list of them, not " +
                       std::string(py::str(py::type::of(item)).cast<std::string>()));
}

int64_t Milliseconds(const py::object& value, const char* what) {
  const long long ms = value.cast<long long>();
  if (ms < 0) throw KeyError(std::string(what) + " must be 0 ms or more, not " + std::to_string(ms));
  return ms;
}

// The keys at their times: the first at `at` (else one interval after the
// last key), each next one `every` later; the codes of one key come
// together.
std::vector<SessionKey> Timed(const PySimulator& sim, const std::vector<std::vector<uint8_t>>& keys,
                              const py::object& at, const py::object& every) {
  const int64_t gap = every.is_none() ? sim.interval : Milliseconds(every, "every");
  int64_t ms = at.is_none() ? sim.core.LastMs() + gap : Milliseconds(at, "at");
  std::vector<SessionKey> timed;
  for (const std::vector<uint8_t>& key : keys) {
    for (const uint8_t code : key) timed.push_back({ms, code});
    ms += gap;
  }
  return timed;
}

void Press(PySimulator& sim, const py::args& items, const py::object& at, const py::object& every) {
  std::vector<std::vector<uint8_t>> keys;
  bool scanCodeNext = false;
  for (const py::handle& item : items) AddKeys(item, keys, scanCodeNext);
  if (scanCodeNext) throw KeyError("the last code is the 0 that starts an extended key: its scan code must follow");
  sim.core.Type(Timed(sim, keys, at, every));
}

int16_t Joint(const py::object& joint) {
  if (py::isinstance<py::int_>(joint) && !py::isinstance<py::bool_>(joint)) {
    const long long value = joint.cast<long long>();
    if (value >= 1 && value <= 3) return static_cast<int16_t>(value);
  }
  throw KeyError("a joint is 1, 2 or 3, not " + py::repr(joint).cast<std::string>());
}

void Turn(PySimulator& sim, const char* arrow, long long steps, const py::object& joint) {
  if (steps < 0) throw KeyError("steps must be 0 or more, not " + std::to_string(steps));
  std::vector<std::vector<uint8_t>> keys;
  if (!joint.is_none()) keys.push_back({static_cast<uint8_t>('0' + Joint(joint))});
  keys.insert(keys.end(), static_cast<size_t>(steps), KeyCodes(arrow));
  sim.core.Type(Timed(sim, keys, py::none(), py::none()));
}

[[noreturn]] void RaiseSessionFileError(const std::string& path, const std::string& message) {
  // "cannot play PATH: line N: REASON", as armsim says it.
  std::string rest = message.substr(std::min(message.size(), ("cannot play " + path + ": ").size()));
  py::object line = py::none();
  if (rest.rfind("line ", 0) == 0) {
    const size_t colon = rest.find(": ");
    line = py::int_(std::stoll(rest.substr(5, colon - 5)));
    rest = rest.substr(colon + 2);
  }
  py::object error = sessionFileError(message + "; nothing was played");
  error.attr("file") = path;
  error.attr("line") = line;
  error.attr("reason") = rest;
  PyErr_SetObject(sessionFileError.ptr(), error.ptr());
  throw py::error_already_set();
}

void Play(PySimulator& sim, const std::string& path) {
  std::vector<SessionKey> keys;
  std::string error;
  if (!platform::ReadSessionFile(path, keys, error)) RaiseSessionFileError(path, error);
  try {
    sim.core.Play(keys);
  } catch (const KeyError& fault) {
    RaiseSessionFileError(path, "cannot play " + path + ": " + fault.what());
  }
}

py::array_t<uint8_t> IndexFrame(PySimulator& sim) {
  py::array_t<uint8_t> frame({kFrameHeight, kFrameWidth});
  const platform::Page& page = sim.core.Frame();
  std::memcpy(frame.mutable_data(), page.data(), page.size());
  return frame;
}

py::array_t<uint8_t> RgbFrame(PySimulator& sim) {
  py::array_t<uint8_t> rgb({kFrameHeight, kFrameWidth, 3});
  const platform::Page& page = sim.core.Frame();
  FrameRgb(page, sim.core.FramePalette(), rgb.mutable_data());
  return rgb;
}

py::array_t<uint8_t> Stretched(const platform::Page& page, const platform::Palette& palette, int width, int height) {
  if (width < 1 || height < 1 || width > kLargestPicture || height > kLargestPicture) {
    throw KeyError("a picture is 1 to " + std::to_string(kLargestPicture) + " pixels each way, not " +
                   std::to_string(width) + " x " + std::to_string(height));
  }
  py::array_t<uint8_t> rgb({height, width, 3});
  FrameRgbStretched(page, palette, width, height, rgb.mutable_data());
  return rgb;
}

py::array_t<uint8_t> Rgb43(PySimulator& sim, int width, int height) {
  const platform::Page& page = sim.core.Frame();
  return Stretched(page, sim.core.FramePalette(), width, height);
}

py::bytes Png(PySimulator& sim) {
  const platform::Page& page = sim.core.Frame();
  return py::bytes(FramePng(page, sim.core.FramePalette()));
}

py::bytes Gif(const PySimulator& sim, const py::object& end) {
  const int64_t endMs = end.is_none() ? sim.core.LastMs() + kDefaultHold : Milliseconds(end, "end");
  return py::bytes(SessionGif(sim.core.Session(), endMs));
}

py::dict GlobalsOf(const GlobalValues& values) {
  py::dict globals;
  for (const ScalarGlobal& scalar : ScalarGlobals()) globals[scalar.name] = values.*scalar.value;
  for (const ArrayGlobal& array : ArrayGlobals()) {
    const auto& four = values.*array.value;
    globals[array.name] = py::make_tuple(four[0], four[1], four[2], four[3]);
  }
  return globals;
}

py::tuple Xy(int16_t x, int16_t y) { return py::make_tuple(x, y); }

std::string Summary(const Pose& pose) {
  return "joint " + std::to_string(pose.selected) + " selected, angles (" + std::to_string(pose.joints[0]) + ", " +
         std::to_string(pose.joints[1]) + ", " + std::to_string(pose.joints[2]) + "), clamp " +
         (pose.cstat != 0 ? "closed" : "open");
}

int64_t Action(const py::handle& action) {
  // An int, or a numpy integer as Gymnasium's spaces sample them.
  if (py::isinstance<py::bool_>(action) || !py::hasattr(action, "__index__") || py::isinstance<py::float_>(action)) {
    throw KeyError("an action is a whole number 0 to 5 (the keys 1, 2, 3, ArrowLeft, ArrowRight, Space), not " +
                   py::repr(action).cast<std::string>());
  }
  const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(action.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // Far outside the space either way.
  return overflow != 0 ? -1 : value;
}

py::array_t<float> Observation(const Reach& task) {
  py::array_t<float> observation(kReachObservations);
  task.Observe(observation.mutable_data());
  return observation;
}

ReachSettings Settings(int64_t maxSteps, double reachedWithin, int64_t interval) {
  if (maxSteps < 1) throw KeyError("max_steps must be 1 or more, not " + std::to_string(maxSteps));
  if (!(reachedWithin >= 0)) throw KeyError("reached_within must be 0 pixels or more");
  if (interval < 0) throw KeyError("interval must be 0 ms or more, not " + std::to_string(interval));
  return {maxSteps, reachedWithin, interval};
}

uint64_t Seed(const py::object& seed) {
  const py::int_ value(seed);
  if (value < py::int_(0) || value >= py::int_(py::module_::import("builtins").attr("pow")(2, 64))) {
    throw KeyError("a seed is a whole number from 0 to 2**64 - 1, not " + py::repr(seed).cast<std::string>());
  }
  return value.cast<uint64_t>();
}

py::tuple Xyf(const Point& p) { return py::make_tuple(p.x, p.y); }

void BindReach(py::module_& m) {
  m.attr("REACH_ACTIONS") = py::cast(std::vector<std::string>(kReachActions.begin(), kReachActions.end()));
  m.attr("REACH_LOW") = py::cast(ReachLow());
  m.attr("REACH_HIGH") = py::cast(ReachHigh());

  py::class_<Reach>(m, "_ReachTask")
      .def(py::init([](int64_t maxSteps, double reachedWithin, int64_t interval) {
             return Reach(Settings(maxSteps, reachedWithin, interval));
           }),
           py::arg("max_steps"), py::arg("reached_within"), py::arg("interval"))
      .def("reset", [](Reach& task, const py::object& seed) {
        if (seed.is_none()) {
          task.Reset();
        } else {
          task.Reset(Seed(seed));
        }
        return Observation(task);
      }, py::arg("seed"))
      .def("step", [](Reach& task, const py::handle& action) {
        const Step step = task.Take(Action(action));
        py::dict info;
        info["distance"] = -step.reward;
        return py::make_tuple(Observation(task), step.reward, step.terminated, step.truncated, info);
      })
      .def("observation", &Observation)
      .def("render", [](Reach& task) {
        Simulator& sim = task.Sim();
        const platform::Page& page = sim.Frame();
        return Stretched(page, sim.FramePalette(), 640, 480);
      })
      .def_property_readonly("frame", [](Reach& task) {
        py::array_t<uint8_t> frame({kFrameHeight, kFrameWidth});
        const platform::Page& page = task.Sim().Frame();
        std::memcpy(frame.mutable_data(), page.data(), page.size());
        return frame;
      })
      .def_property_readonly("frames_shown", [](Reach& task) { return task.Sim().FramesShown(); })
      .def_property_readonly("pose", [](Reach& task) { return ReadPose(task.Sim().Values(), task.Sim().Selected()); })
      .def_property_readonly("target", [](const Reach& task) { return Xyf(task.Target()); })
      .def_property_readonly("tip", [](Reach& task) { task.Sim(); return Xyf(task.Tip()); })
      .def_property_readonly("steps", &Reach::Steps)
      .def("session_file", [](Reach& task) { return platform::FormatSession(task.Sim().Session(), platform::KeyName); })
      .def("gif", [](Reach& task, const py::object& end) {
        Simulator& sim = task.Sim();
        const int64_t endMs = end.is_none() ? sim.LastMs() + kDefaultHold : Milliseconds(end, "end");
        return py::bytes(SessionGif(sim.Session(), endMs));
      }, py::arg("end") = py::none());

  py::class_<ReachVector>(m, "_ReachVector")
      .def(py::init([](int64_t count, int64_t maxSteps, double reachedWithin, int64_t interval) {
             if (count < 1) throw KeyError("num_envs must be 1 or more, not " + std::to_string(count));
             return std::make_unique<ReachVector>(static_cast<size_t>(count), Settings(maxSteps, reachedWithin, interval));
           }),
           py::arg("num_envs"), py::arg("max_steps"), py::arg("reached_within"), py::arg("interval"))
      .def("reset", [](ReachVector& tasks, const py::object& seed) {
        py::array_t<float> observations({static_cast<py::ssize_t>(tasks.size()), static_cast<py::ssize_t>(kReachObservations)});
        if (seed.is_none()) {
          tasks.Reset(observations.mutable_data());
        } else {
          tasks.Reset(Seed(seed), observations.mutable_data());
        }
        return observations;
      }, py::arg("seed"))
      .def("step", [](ReachVector& tasks, const py::handle& given) {
        const auto n = static_cast<py::ssize_t>(tasks.size());
        const py::array array = py::array::ensure(given);
        if (!array || array.ndim() != 1 || array.shape(0) != n || !(array.dtype().kind() == 'i' || array.dtype().kind() == 'u')) {
          throw KeyError("the actions are one whole number 0 to 5 for each of the " + std::to_string(n) +
                         " environments, in an array of shape (" + std::to_string(n) + ",)");
        }
        const py::array_t<int64_t, py::array::c_style | py::array::forcecast> actions(array);
        py::array_t<float> observations({n, static_cast<py::ssize_t>(kReachObservations)});
        py::array_t<double> rewards(n);
        py::array_t<bool> terminated(n);
        py::array_t<bool> truncated(n);
        tasks.Take(actions.data(), observations.mutable_data(), rewards.mutable_data(), terminated.mutable_data(),
                   truncated.mutable_data());
        return py::make_tuple(observations, rewards, terminated, truncated);
      })
      .def("task", [](ReachVector& tasks, int64_t i) -> Reach& {
        if (i < 0 || i >= static_cast<int64_t>(tasks.size())) throw py::index_error("no environment " + std::to_string(i));
        return tasks.Task(static_cast<size_t>(i));
      }, py::return_value_policy::reference_internal)
      .def("__len__", &ReachVector::size);
}

}  // namespace

PYBIND11_MODULE(_armsim, m) {
  m.doc() = "armsim's own simulator: the program's key dispatch, kinematics and drawing, headless";

  sessionFileError = py::reinterpret_borrow<py::object>(
      PyErr_NewExceptionWithDoc("armsim.SessionFileError",
                                "A session file that armsim cannot play: `file`, `line` (None where the fault "
                                "is in the file as a whole) and `reason`, as armsim's own message has them.",
                                PyExc_ValueError, nullptr));
  m.attr("SessionFileError") = sessionFileError;
  py::register_exception<EndedError>(m, "EndedError", PyExc_RuntimeError);
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const KeyError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    }
  });

  py::dict names;
  for (const auto& [name, codes] : KeyNames()) names[py::str(name)] = py::tuple(py::cast(codes));
  m.attr("KEY_NAMES") = names;
  m.attr("FRAME_SHAPE") = py::make_tuple(kFrameHeight, kFrameWidth);

  py::class_<Segment>(m, "Segment", "A link or a claw segment as the program computed it, in work-area pixels.")
      .def_property_readonly("start", [](const Segment& s) { return Xy(s.xb, s.yb); }, "(x, y) in pixels")
      .def_property_readonly("end", [](const Segment& s) { return Xy(s.xf, s.yf); },
                             "(x, y) in pixels, as drawn: truncated toward zero")
      .def_property_readonly("end_exact", [](const Segment& s) {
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
            return py::make_tuple(Xy(p.links[0].xb, p.links[0].yb), Xy(p.links[0].xf, p.links[0].yf),
                                  Xy(p.links[1].xf, p.links[1].yf), Xy(p.links[2].xf, p.links[2].yf));
          }, "the shoulder, the elbow, the wrist and the hand (the end of link 3), in pixels")
      .def_property_readonly("tips", [](const Pose& p) {
            return py::make_tuple(Xy(p.claw[1].xf, p.claw[1].yf), Xy(p.claw[3].xf, p.claw[3].yf));
          }, "the two finger tips, in pixels")
      .def_property_readonly("origin", [](const Pose& p) { return Xy(p.origin[0], p.origin[1]); },
                             "the work area's top-left corner on the screen: add it to a work-area pixel")
      .def("__repr__", [](const Pose& pose) { return "<armsim.Pose " + Summary(pose) + ">"; });

  py::class_<PySimulator>(m, "Simulator", "armsim from its start-up: keys in, the pose and the frames out.")
      .def(py::init([](int64_t interval) {
             if (interval < 0) throw KeyError("interval must be 0 ms or more, not " + std::to_string(interval));
             auto sim = std::make_unique<PySimulator>();
             sim->interval = interval;
             return sim;
           }),
           py::arg("interval") = kDefaultInterval)
      .def("press", &Press, py::arg("at") = py::none(), py::arg("every") = py::none())
      .def("select", [](PySimulator& sim, const py::object& joint) {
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
        py::list keys;
        for (const SessionKey& key : sim.core.Session()) keys.append(py::make_tuple(key.ms, key.code));
        return keys;
      })
      .def_property("interval", [](const PySimulator& sim) { return sim.interval; },
                    [](PySimulator& sim, int64_t interval) {
                      if (interval < 0) throw KeyError("interval must be 0 ms or more, not " + std::to_string(interval));
                      sim.interval = interval;
                    })
      .def("__repr__", [](const PySimulator& sim) {
        return "<armsim.Simulator " + Summary(ReadPose(sim.core.Values(), sim.core.Selected())) + ", " +
               std::to_string(sim.core.FramesShown()) + " frames shown" + (sim.core.Ended() ? ", ended" : "") + ">";
      });

  BindReach(m);
}
