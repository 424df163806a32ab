// The recording of a session, whichever kind the path asks for, with the time
// at which each page was shown.

#include "platform/record/recorder.h"

#include <string_view>

#include "platform/record/gif_recorder.h"
#include "platform/record/png_recorder.h"

namespace platform {

namespace {

std::unique_ptr<Recording> recording;  // null while nothing is recorded

bool NamesAGif(const std::string& path) {
  constexpr std::string_view kSuffix = ".gif";
  return path.size() > kSuffix.size() && path.ends_with(kSuffix);
}

}  // namespace

bool StartRecording(const std::string& path, FrameTimes times, std::string& error) {
  recording.reset();
  recording = NamesAGif(path) ? StartGif(path, times, error) : StartPngFolder(path, error);
  return recording != nullptr;
}

bool RecordFrame(const Page& page, const Palette& palette, const Changes& shown, int pageNumber,
                 RecordingClock::time_point shownAt, std::string& error) {
  if (recording == nullptr) return true;
  if (recording->Add(page, palette, shown, pageNumber, shownAt, error)) return true;
  // What the failed frame left is the recording's to undo; it ends here.
  std::string ignored;
  recording->Finish(shownAt, ignored);
  recording.reset();
  return false;
}

bool StopRecording(RecordingClock::time_point endedAt, std::string& error) {
  if (recording == nullptr) return true;
  const bool finished = recording->Finish(endedAt, error);
  recording.reset();
  return finished;
}

}  // namespace platform
