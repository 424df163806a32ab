/*
 * Turns Python values into checked C++ ones, and simulator frames into numpy arrays or bytes. An
 * explicit GIF end goes through Milliseconds, so a bad time surfaces as an exception rather than a
 * wrapped number. The array helpers allocate the result first and have the pixels written straight
 * into it.
 */
#include "python/bindings.h"

#include <cstring>
#include <string>

#include "platform/record/session_file.h"
#include "python/pictures.h"

namespace pyarmsim {

namespace {

// The largest 4:3 picture made: 16 times the window's smallest.
constexpr int kLargestPicture = 16 * 640;

}  // namespace

int64_t Milliseconds(const py::object& value, const char* what) {
  // Any whole number, numpy's among them; a float or a string is no time.
  PyObject* index = PyNumber_Index(value.ptr());
  // PyNumber_Index has left its own exception set; it is cleared before repr runs more Python code
  // and the TypeError takes its place.
  if (index == nullptr) {
    PyErr_Clear();
    throw py::type_error(std::string(what) + " is a whole number of ms, not " + py::repr(value).cast<std::string>());
  }
  // PyNumber_Index returns a new reference; stealing it lets `whole` release it on the throws
  // below too.
  const py::object whole = py::reinterpret_steal<py::object>(index);
  int overflow = 0;
  const long long ms = PyLong_AsLongLongAndOverflow(whole.ptr(), &overflow);
  // `overflow` is -1 below the 64-bit range, so both -5 and -2**70 land here.
  if (overflow < 0 || (overflow == 0 && ms < 0)) {
    throw KeyError(std::string(what) + " must be 0 ms or more, not " + py::str(whole).cast<std::string>());
  }
  // Beyond 64 bits no key can be typed at it, nor a frame end there.
  if (overflow > 0) {
    throw KeyError(std::string(what) + " is past the latest time of a session, " +
                   std::to_string(platform::kMaxSessionMs) + " ms, at " + py::str(whole).cast<std::string>() + " ms");
  }
  return ms;
}

py::array_t<uint8_t> IndexArray(const platform::Page& page) {
  py::array_t<uint8_t> frame({kFrameHeight, kFrameWidth});
  std::memcpy(frame.mutable_data(), page.data(), page.size());
  return frame;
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

py::bytes GifOf(const Simulator& sim, const py::object& end) {
  // With the last key at 1500 ms and no end given, the GIF ends at 3500 ms.
  const int64_t endMs = end.is_none() ? sim.LastMs() + kDefaultHold : Milliseconds(end, "end");
  return py::bytes(SessionGif(sim.Session(), endMs));
}

}  // namespace pyarmsim
