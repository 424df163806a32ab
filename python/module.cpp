// The module `armsim._armsim`, for the package `armsim` (armsim/) to
// export: its errors and key names here, the simulator (bind_simulator.cpp)
// and the reaching task's environments (bind_reach.cpp). Everything calls
// the program's own code through simulator.h; the bindings only turn
// Python's values into its and back.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "python/bindings.h"
#include "python/key_names.h"
#include "python/simulator.h"

using namespace pyarmsim;

PYBIND11_MODULE(_armsim, m) {
  m.doc() = "armsim's own simulator: the program's key dispatch, kinematics and drawing, headless";

  const auto sessionFileError = py::reinterpret_borrow<py::object>(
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

  BindSimulator(m, sessionFileError);
  BindReach(m);
}
