// The reaching task's environments as Python sees them: one task, and a
// vector of them stepped over batched arrays.

#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "platform/keys/key_names.h"
#include "platform/record/session_file.h"
#include "python/bindings.h"
#include "python/pose.h"
#include "python/reach.h"

namespace pyarmsim {

namespace {

// Lets Python drive one Reach or a ReachVector: arguments are checked and converted on the way in,
// and results come back as new numpy arrays, tuples and dicts. Settings, seeds and a single action
// go through the helpers here, which throw KeyError before Reset or Take runs, so a refused call
// leaves the task as it was. The vector checks its whole action array at once instead, then hands
// Take bare pointers into numpy memory. A task fetched from a vector is that vector's own, so
// stepping it also moves the vector on.
int64_t Action(const py::handle& action) {
  // An int, or a numpy integer as Gymnasium's spaces sample them.
  if (py::isinstance<py::bool_>(action) || !py::hasattr(action, "__index__") || py::isinstance<py::float_>(action)) {
    // True and False have __index__ in Python and would pass as 1 and 0, so they are refused by
    // type. A float such as 2.0 is refused rather than cut to 2.
    throw KeyError("an action is a whole number 0 to 5 (the keys 1, 2, 3, ArrowLeft, ArrowRight, Space), not " +
                   py::repr(action).cast<std::string>());
  }
  // PyNumber_Index returns a new reference, which the object takes over. Null means a Python
  // exception is already set, and the next line passes it on.
  const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(action.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  // An int too large for 64 bits sets overflow instead of raising: 2**70 comes back as -1. The
  // range 0 to 5 is not tested here, so Take receives the number as it is.
  const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // Far outside the space either way.
  return overflow != 0 ? -1 : value;
}

// Allocates a new array for each call, so one that Python keeps does not change when the task
// moves on.
py::array_t<float> Observation(const Reach& task) {
  py::array_t<float> observation(kReachObservations);
  task.Observe(observation.mutable_data());
  return observation;
}

ReachSettings Settings(int64_t maxSteps, double reachedWithin, int64_t interval) {
  if (maxSteps < 1) throw KeyError("max_steps must be 1 or more, not " + std::to_string(maxSteps));
  // Written as a negated >= so that NaN, which fails every comparison, is refused too. Exactly 0
  // is accepted.
  if (!(reachedWithin >= 0)) throw KeyError("reached_within must be 0 pixels or more");
  if (interval < 0) throw KeyError("interval must be 0 ms or more, not " + std::to_string(interval));
  return {maxSteps, reachedWithin, interval};
}

uint64_t Seed(const py::object& seed) {
  const py::int_ value(seed);
  // Compared as Python integers, because 2**64 itself fits no 64-bit type. After this test the
  // cast to uint64_t cannot overflow.
  if (value < py::int_(0) || value >= py::int_(py::module_::import("builtins").attr("pow")(2, 64))) {
    throw KeyError("a seed is a whole number from 0 to 2**64 - 1, not " + py::repr(seed).cast<std::string>());
  }
  return value.cast<uint64_t>();
}

py::tuple Xyf(const Point& p) { return py::make_tuple(p.x, p.y); }

}  // namespace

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
        // None and a number take different overloads, so a seed of 0 counts as a seed and not as a
        // missing one.
        if (seed.is_none()) {
          task.Reset();
        } else {
          task.Reset(Seed(seed));
        }
        return Observation(task);
      }, py::arg("seed"))
      .def("step", [](Reach& task, const py::handle& action) {
        // Take finishes before the tuple below is built, so the observation returned is the one
        // after the action.
        const Step step = task.Take(Action(action));
        py::dict info;
        // The reward is the distance negated: a reward of -12.5 is reported as a distance of 12.5.
        info["distance"] = -step.reward;
        return py::make_tuple(Observation(task), step.reward, step.terminated, step.truncated, info);
      })
      .def("observation", &Observation)
      .def("render", [](Reach& task) {
        Simulator& sim = task.Sim();
        // Named first so that Frame() runs before FramePalette(): C++ fixes no order between the
        // arguments of one call.
        const platform::Page& page = sim.Frame();
        return Stretched(page, sim.FramePalette(), 640, 480);
      })
      .def_property_readonly("frame", [](Reach& task) { return IndexArray(task.Sim().Frame()); })
      .def_property_readonly("frames_shown", [](Reach& task) { return task.Sim().FramesShown(); })
      .def_property_readonly("pose", [](Reach& task) { return ReadPose(task.Sim().Values(), task.Sim().Selected()); })
      .def_property_readonly("target", [](const Reach& task) { return Xyf(task.Target()); })
      .def_property_readonly("tip", [](Reach& task) { task.Sim(); return Xyf(task.Tip()); })
      .def_property_readonly("steps", &Reach::Steps)
      .def("session_file", [](Reach& task) { return platform::FormatSession(task.Sim().Session(), platform::KeyName); })
      .def("gif", [](Reach& task, const py::object& end) { return GifOf(task.Sim(), end); },
           py::arg("end") = py::none());

  py::class_<ReachVector>(m, "_ReachVector")
      .def(py::init([](int64_t count, int64_t maxSteps, double reachedWithin, int64_t interval) {
             // Tested while still signed: cast to size_t, -1 would ask for an enormous number of
             // environments.
             if (count < 1) throw KeyError("num_envs must be 1 or more, not " + std::to_string(count));
             return std::make_unique<ReachVector>(static_cast<size_t>(count), Settings(maxSteps, reachedWithin, interval));
           }),
           py::arg("num_envs"), py::arg("max_steps"), py::arg("reached_within"), py::arg("interval"))
      .def("reset", [](ReachVector& tasks, const py::object& seed) {
        // One row for each environment, in one contiguous block that Reset fills directly.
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
        // ensure gives a null array, with the Python error cleared, when the value cannot become
        // one. The test for null must therefore come before ndim and shape are read.
        const py::array array = py::array::ensure(given);
        if (!array || array.ndim() != 1 || array.shape(0) != n || !(array.dtype().kind() == 'i' || array.dtype().kind() == 'u')) {
          throw KeyError("the actions are one whole number 0 to 5 for each of the " + std::to_string(n) +
                         " environments, in an array of shape (" + std::to_string(n) + ",)");
        }
        // forcecast would turn 1.7 into 1, so the dtype was checked first. c_style makes the
        // values contiguous, as the bare pointer given to Take requires.
        const py::array_t<int64_t, py::array::c_style | py::array::forcecast> actions(array);
        py::array_t<float> observations({n, static_cast<py::ssize_t>(kReachObservations)});
        py::array_t<double> rewards(n);
        py::array_t<bool> terminated(n);
        py::array_t<bool> truncated(n);
        // No lengths are passed: the shape check above and the sizes of these four arrays are what
        // keep Take within bounds.
        tasks.Take(actions.data(), observations.mutable_data(), rewards.mutable_data(), terminated.mutable_data(),
                   truncated.mutable_data());
        return py::make_tuple(observations, rewards, terminated, truncated);
      })
      .def("task", [](ReachVector& tasks, int64_t i) -> Reach& {
        // A negative index is an error here; it does not count from the end as in a Python list.
        if (i < 0 || i >= static_cast<int64_t>(tasks.size())) throw py::index_error("no environment " + std::to_string(i));
        // The reference points into the vector, and reference_internal keeps the vector alive for
        // as long as Python holds the task.
        return tasks.Task(static_cast<size_t>(i));
      }, py::return_value_policy::reference_internal)
      .def("__len__", &ReachVector::size);
}


}  // namespace pyarmsim
