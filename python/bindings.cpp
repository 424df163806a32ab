#include "python/bindings.h"

#include <cstring>
#include <string>

#include "python/pictures.h"

namespace pyarmsim {

namespace {

// The largest 4:3 picture made: 16 times the window's smallest.
constexpr int kLargestPicture = 16 * 640;

}  // namespace

int64_t Milliseconds(const py::object& value, const char* what) {
  const long long ms = value.cast<long long>();
  if (ms < 0) throw KeyError(std::string(what) + " must be 0 ms or more, not " + std::to_string(ms));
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
  const int64_t endMs = end.is_none() ? sim.LastMs() + kDefaultHold : Milliseconds(end, "end");
  return py::bytes(SessionGif(sim.Session(), endMs));
}

}  // namespace pyarmsim
