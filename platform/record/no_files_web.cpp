// The browser build writes no files: recording, the screenshot and the
// session files on disk are the native build's. These stand in for
// png_file.cpp, recorder.cpp and session_io.cpp there (the browser build
// compiles this file in their place: see CMakeLists.txt). The
// page never asks for either (it sets no ARMSIM_* variable); were one asked
// for, initgraph would report it as it reports any file that cannot be
// written. "Save picture" on the page is the browser's way to keep a picture.

#include "platform/record/png_file.h"
#include "platform/record/recorder.h"
#include "platform/record/session_io.h"

namespace platform {

namespace {

constexpr const char* kNoFiles = "armsim writes no files in a browser";

}  // namespace

bool WritePng(const std::string&, const Page&, const Palette&, std::string& error) {
  error = kNoFiles;
  return false;
}

bool WriteScreenshot(const std::string& path, const Page&, const Palette&, std::string& error) {
  error = "cannot write the screenshot " + path + ": " + kNoFiles;
  return false;
}

RecordingStart StartRecording(const std::string&, FrameTimes, std::string& error) {
  error = kNoFiles;
  return RecordingStart::kCannotWrite;
}

bool RecordFrame(const Page&, const Palette&, const Changes&, int, RecordingClock::time_point, std::string& error) {
  error = kNoFiles;
  return false;
}

bool StopRecording(RecordingClock::time_point, std::string&) { return true; }

bool ReadSessionFile(const std::string& path, std::vector<SessionKey>& keys, std::string& error) {
  keys.clear();
  error = "cannot play " + path + ": " + kNoFiles;
  return false;
}

SessionWriter::~SessionWriter() = default;

bool SessionWriter::Claim(const std::string& path, std::string& error) {
  error = "cannot write the session file " + path + ": " + kNoFiles;
  return false;
}

bool SessionWriter::Begin(std::string& error) {
  error = kNoFiles;
  return false;
}

bool SessionWriter::Add(SessionKey, std::string& error) {
  error = kNoFiles;
  return false;
}

}  // namespace platform
