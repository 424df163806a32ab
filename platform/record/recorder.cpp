// The recording of a session, whichever kind the path asks for, with the time
// at which each page was shown.

#include "platform/record/recorder.h"

#include "platform/record/gif_recorder.h"
#include "platform/record/output_file.h"
#include "platform/record/png_recorder.h"

namespace platform {

namespace {

std::unique_ptr<Recording> recording;  // null while nothing is recorded

std::unique_ptr<Recording> StartGifIn(const std::string& path, FrameTimes times, std::string& error) {
  if (!MakeFoldersFor(path, error)) {
    error = "cannot write " + path + ": " + error;
    return nullptr;
  }
  return StartGif(path, times, error);
}

}  // namespace

RecordingStart StartRecording(const std::string& path, FrameTimes times, std::string& error) {
  recording.reset();
  if (!NamesAGif(path)) return StartPngFolder(path, recording, error);
  recording = StartGifIn(path, times, error);
  return recording != nullptr ? RecordingStart::kStarted : RecordingStart::kCannotWrite;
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
