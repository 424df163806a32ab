#include "platform/record/png_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "platform/record/png_file.h"

namespace platform {

namespace {

// Creates every missing folder along `path`.
bool MakeFolders(const std::string& path, std::string& error) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string prefix = path.substr(0, at);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot create " + prefix + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = path + " is not a folder";
    return false;
  }
  return true;
}

class PngFolder final : public Recording {
 public:
  PngFolder(std::string folder, FILE* frameLog) : folder_(std::move(folder)), frameLog_(frameLog) {}
  ~PngFolder() override { std::fclose(frameLog_); }

  // The frames carry no time: the folder keeps each picture and its page.
  bool Add(const Page& page, const Palette& palette, const Changes&, int pageNumber, RecordingClock::time_point,
           std::string& error) override {
    char name[32];
    std::snprintf(name, sizeof name, "%06d", framesWritten_ + 1);
    const std::string path = folder_ + "/frame-" + name + ".png";
    std::string reason;
    if (!WritePng(path, page, palette, reason)) {
      error = "cannot write " + path + ": " + reason;
      return false;
    }
    // The line goes out at once, so that a session cut short keeps its log.
    if (std::fprintf(frameLog_, "%s\t%d\n", name, pageNumber) < 0 || std::fflush(frameLog_) != 0) {
      error = "cannot write " + folder_ + "/frames.tsv: " + std::strerror(errno);
      return false;
    }
    ++framesWritten_;
    return true;
  }

  // Every line was flushed as it was written; nothing is left to fail.
  bool Finish(RecordingClock::time_point, std::string&) override { return true; }

 private:
  std::string folder_;
  FILE* frameLog_;  // DIR/frames.tsv
  int framesWritten_ = 0;
};

}  // namespace

std::unique_ptr<Recording> StartPngFolder(const std::string& dir, std::string& error) {
  if (!MakeFolders(dir, error)) return nullptr;
  const std::string logPath = dir + "/frames.tsv";
  FILE* frameLog = std::fopen(logPath.c_str(), "w");
  if (frameLog == nullptr) {
    error = "cannot write " + logPath + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<PngFolder>(dir, frameLog);
}

}  // namespace platform
