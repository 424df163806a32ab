// The browser build writes no files: recording and the screenshot are the
// native build's. These stand in for png_file.cpp and recorder.cpp there. The
// page never asks for either (it sets no ARMSIM_* variable); were one asked
// for, initgraph would report it as it reports any file that cannot be
// written. "Save picture" on the page is the browser's way to keep a picture.

#include "platform/png_file.h"
#include "platform/recorder.h"

namespace platform {

namespace {

constexpr const char* kNoFiles = "armsim writes no files in a browser";

}  // namespace

bool WritePng(const std::string&, const Page&, const Palette&, std::string& error) {
  error = kNoFiles;
  return false;
}

bool StartRecording(const std::string&, FrameTimes, std::string& error) {
  error = kNoFiles;
  return false;
}

bool RecordFrame(const Page&, const Palette&, int, std::string& error) {
  error = kNoFiles;
  return false;
}

bool StopRecording(std::string&) { return true; }

}  // namespace platform
