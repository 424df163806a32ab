#pragma once
// What the module's bindings share: the frames as numpy arrays, times from
// Python, and the parts of the module that each file binds.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

#include "platform/raster/page.h"
#include "python/simulator.h"

namespace pyarmsim {

namespace py = pybind11;

constexpr int kFrameHeight = platform::kScreenHeight;
constexpr int kFrameWidth = platform::kScreenWidth;
// The time the last frame of a GIF stays when the session has not ended.
constexpr int64_t kDefaultHold = 2000;

// Milliseconds from Python, a whole number 0 or more: TypeError for another
// kind of value, KeyError (ValueError) for less or for more than 64 bits hold.
int64_t Milliseconds(const py::object& value, const char* what);
// A fresh (350, 640) array of the page's colour indices.
py::array_t<uint8_t> IndexArray(const platform::Page& page);
// A fresh (height, width, 3) array of the page at 4:3, as the window shows
// it; KeyError for a size outside 1 to kLargestPicture.
py::array_t<uint8_t> Stretched(const platform::Page& page, const platform::Palette& palette, int width, int height);
// The GIF of the simulator's session, ended at `end` ms (None: two seconds
// after its last key), or at its Escape.
py::bytes GifOf(const Simulator& sim, const py::object& end);

// The simulator and its pose (bind_simulator.cpp); `sessionFileError` is
// the exception a session file that cannot be played raises.
void BindSimulator(py::module_& m, const py::object& sessionFileError);
// The reaching task's environments (bind_reach.cpp).
void BindReach(py::module_& m);

}  // namespace pyarmsim
