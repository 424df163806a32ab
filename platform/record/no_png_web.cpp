// The browser build writes no PNG files: there is no libpng to be had
// there. These stand in for png_file.cpp and png_recorder.cpp (the browser
// build compiles this file in their place: see CMakeLists.txt). Every other
// recording is written as in the native build, to emscripten's in-memory
// file system, from which the page takes the session file and the GIF
// (web/program.js). The page asks for no PNG recording and no screenshot;
// were one asked for, initgraph would report it as it reports any path that
// cannot be written. "Save picture" on the page is the browser's way to keep
// a picture.

#include "platform/record/png_file.h"
#include "platform/record/png_recorder.h"

namespace platform {

namespace {

constexpr const char* kNoPng = "armsim writes no PNG files in a browser";

}  // namespace

bool WritePng(const std::string&, const Page&, const Palette&, std::string& error) {
  error = kNoPng;
  return false;
}

bool WriteScreenshot(const std::string& path, const Page&, const Palette&, std::string& error) {
  error = "cannot write the screenshot " + path + ": " + kNoPng;
  return false;
}

RecordingStart StartPngFolder(const std::string& dir, std::unique_ptr<Recording>& recording, std::string& error) {
  recording.reset();
  error = "cannot record into " + dir + ": " + kNoPng;
  return RecordingStart::kCannotWrite;
}

}  // namespace platform
