#include "platform/record/png_recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/record/output_file.h"
#include "platform/record/png_file.h"

namespace platform {

namespace {

// Whether the entry of the open folder is a folder.
bool IsFolder(int folder, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  struct stat info {};
  return fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// What of an earlier recording the open folder holds, in words ("frames.tsv
// and 16 frames"): files of the names it gives its log and frames (a folder
// of such a name is none). Empty where it holds none; false where the
// folder cannot be read.
bool EarlierRecording(int folder, std::string& found, std::string& error) {
  const int copy = dup(folder);
  DIR* entries = copy < 0 ? nullptr : fdopendir(copy);
  if (entries == nullptr) {
    error = std::strerror(errno);
    if (copy >= 0) close(copy);
    return false;
  }
  bool log = false;
  long frames = 0;
  while (const dirent* entry = readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (!NamesARecordingFile(name) || IsFolder(folder, *entry)) continue;
    log = log || name == kFrameLog;
    frames += name != kFrameLog;
  }
  closedir(entries);
  found = log ? std::string(kFrameLog) : "";
  if (frames > 0) {
    found += (log ? " and " : "") + std::to_string(frames) + (frames == 1 ? " frame" : " frames");
  }
  return true;
}

class PngFolder final : public Recording {
 public:
  PngFolder(std::string folder, int lock, FILE* frameLog)
      : folder_(std::move(folder)), lock_(lock), frameLog_(frameLog) {}
  ~PngFolder() override {
    std::fclose(frameLog_);
    close(lock_);
  }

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
      error = "cannot write " + folder_ + "/" + std::string(kFrameLog) + ": " + std::strerror(errno);
      return false;
    }
    ++framesWritten_;
    return true;
  }

  // Every line was flushed as it was written; nothing is left to fail.
  bool Finish(RecordingClock::time_point, std::string&) override { return true; }

 private:
  std::string folder_;
  int lock_;        // the folder, open for as long as its lock is held
  FILE* frameLog_;  // DIR/frames.tsv
  int framesWritten_ = 0;
};

}  // namespace

RecordingStart StartPngFolder(const std::string& dir, std::unique_ptr<Recording>& recording, std::string& error) {
  recording.reset();
  if (!MakeFolders(dir, error)) return RecordingStart::kCannotWrite;
  const int lock = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string reason;
  // The lock first: the frames in a folder that another armsim is recording
  // into are its own, and not the sign of an earlier session.
  if (lock < 0 || !LockForWriting(lock, reason)) {
    if (lock < 0) reason = std::strerror(errno);
    if (reason == kInUse) reason = "another armsim is recording into it";
    error = "cannot record into " + dir + ": " + reason;
    if (lock >= 0) close(lock);
    return RecordingStart::kCannotWrite;
  }
  std::string found;
  if (!EarlierRecording(lock, found, reason)) {
    error = "cannot record into " + dir + ": " + reason;
    close(lock);
    return RecordingStart::kCannotWrite;
  }
  if (!found.empty()) {
    error = dir + " already holds a recording (" + found + "): name a new or empty folder, or move those files away";
    close(lock);
    return RecordingStart::kHoldsARecording;
  }
  const std::string logPath = dir + "/" + std::string(kFrameLog);
  // "x": never over a log that came since the folder was looked at.
  FILE* frameLog = std::fopen(logPath.c_str(), "wx");
  if (frameLog == nullptr) {
    error = "cannot write " + logPath + ": " + std::strerror(errno);
    close(lock);
    return RecordingStart::kCannotWrite;
  }
  recording = std::make_unique<PngFolder>(dir, lock, frameLog);
  return RecordingStart::kStarted;
}

}  // namespace platform
