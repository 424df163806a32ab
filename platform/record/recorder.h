#pragma once
// Recording a session: every page shown becomes a frame. A path ending in
// ".gif", in any case, records one animated GIF (gif_recorder.h); any other
// path names a folder of numbered PNGs with their log (png_recorder.h).
// Either is locked while it is recorded: a second armsim is refused.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"

namespace platform {

// How long each frame stays on screen: measured between the pages shown, or
// fixed, for the headless screen, whose keys come with no timing.
enum class FrameTimes { kMeasured, kFixed };

// Whether the recording at `path` is a GIF: a name ending in ".gif" in any
// case, with something before it.
inline bool NamesAGif(std::string_view path) {
  constexpr std::string_view kSuffix = ".gif";
  if (path.size() <= kSuffix.size()) return false;
  const std::string_view end = path.substr(path.size() - kSuffix.size());
  return std::equal(end.begin(), end.end(), kSuffix.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

enum class RecordingStart {
  kStarted,
  kCannotWrite,       // a path that cannot be written, or that another armsim is recording into
  kHoldsARecording,   // a folder with the frames or the log of an earlier session
};
// Found out here, before the session begins, each with a one-line message
// in `error`; nothing that was at the path is changed then. Missing folders
// along the path are made.
RecordingStart StartRecording(const std::string& path, FrameTimes times, std::string& error);
using RecordingClock = std::chrono::steady_clock;

// Records the page just shown, which came on screen at `shownAt`; `shown`
// says what differs from the page shown before (a recording's own first
// frame is whole whatever it says). On failure the recording stops, and
// what was recorded before this frame stays readable.
bool RecordFrame(const Page& page, const Palette& palette, const Changes& shown, int pageNumber,
                 RecordingClock::time_point shownAt, std::string& error);
// Ends the recording, the last page having left the screen at `endedAt`;
// false where its last write failed. Nothing is lost of the frames before.
bool StopRecording(RecordingClock::time_point endedAt, std::string& error);

// One kind of recording, as the functions above drive it.

class Recording {
 public:
  virtual ~Recording() = default;
  // `shownAt`: when the page came on screen.
  virtual bool Add(const Page& page, const Palette& palette, const Changes& shown, int pageNumber,
                   RecordingClock::time_point shownAt, std::string& error) = 0;
  // `endedAt`: when the last page left the screen.
  virtual bool Finish(RecordingClock::time_point endedAt, std::string& error) = 0;
};

}  // namespace platform
