#pragma once
// Recording a session: every page shown becomes a frame. A path ending in
// ".gif" records one animated GIF (gif_recorder.h); any other path names a
// folder of numbered PNGs with their log (png_recorder.h).

#include <chrono>
#include <memory>
#include <string>

#include "platform/raster/changes.h"
#include "platform/raster/page.h"

namespace platform {

// How long each frame stays on screen: measured between the pages shown, or
// fixed, for the headless screen, whose keys come with no timing.
enum class FrameTimes { kMeasured, kFixed };

// Found out here, before the session begins: a path that cannot be written.
bool StartRecording(const std::string& path, FrameTimes times, std::string& error);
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
