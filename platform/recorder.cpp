/*
 * Writes each page handed over during a recording as a numbered picture, then logs it. The open
 * log, folder and count are shared state, and the open log alone marks a recording as running:
 * without it RecordFrame writes nothing and reports success.
 */
#include "platform/recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/png_file.h"

namespace platform {

namespace {

std::string folder;
FILE* frameLog = nullptr;  // DIR/frames.tsv, open while recording
int framesWritten = 0;

// Creates every missing folder along `path`.
bool MakeFolders(const std::string& path, std::string& error) {
  // Runs one past the last character so that the final folder is made too: "a/b" makes "a" at 1
  // and "a/b" at 3. Starting at 1 keeps a leading slash from giving an empty prefix.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string prefix = path.substr(0, at);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create " + prefix + ": " + std::strerror(errno);
      return false;
    }
  }
  // EEXIST also comes back for a plain file of that name, so the kind is checked here.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = path + " is not a folder";
    return false;
  }
  return true;
}

}  // namespace

bool StartRecording(const std::string& dir, std::string& error) {
  StopRecording();
  if (!MakeFolders(dir, error)) return false;
  const std::string logPath = dir + "/frames.tsv";
  frameLog = std::fopen(logPath.c_str(), "w");
  if (frameLog == nullptr) {
    error = "cannot write " + logPath + ": " + std::strerror(errno);
    return false;
  }
  folder = dir;
  framesWritten = 0;
  return true;
}

bool RecordFrame(const Page& page, const Palette& palette, int pageNumber, std::string& error) {
  if (frameLog == nullptr) return true;
  char name[32];
  std::snprintf(name, sizeof name, "%06d", framesWritten + 1);
  const std::string path = folder + "/frame-" + name + ".png";
  std::string reason;
  if (!WritePng(path, page, palette, reason)) {
    error = "cannot write " + path + ": " + reason;
    return false;
  }
  // The line goes out at once, so that a session cut short keeps its log.
  if (std::fprintf(frameLog, "%s\t%d\n", name, pageNumber) < 0 || std::fflush(frameLog) != 0) {
    error = "cannot write " + folder + "/frames.tsv: " + std::strerror(errno);
    return false;
  }
  // Counted only once picture and line are both out; after a failure the next call uses the same
  // number again.
  ++framesWritten;
  return true;
}

void StopRecording() {
  if (frameLog != nullptr) std::fclose(frameLog);
  frameLog = nullptr;
}

}  // namespace platform
