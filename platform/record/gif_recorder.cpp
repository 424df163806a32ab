#include "platform/record/gif_recorder.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/record/gif_encoder.h"
#include "platform/os/write_all.h"
#include "platform/record/output_file.h"

namespace platform {

namespace {

class GifRecording final : public Recording {
 public:
  GifRecording(std::string path, int fd, FrameTimes times) : path_(std::move(path)), fd_(fd), times_(times) {}
  ~GifRecording() override {
    if (fd_ >= 0) close(fd_);
  }

  // The file becomes a GIF of no frames, in the standard palette.
  bool Begin(std::string& error) {
    bytes_.clear();
    encoder_.AddHeader(kStandardPalette, bytes_);
    bytes_.push_back(kGifTrailer);
    if (!WriteAt(0, bytes_.data(), bytes_.size())) {
      error = Failure();
      return false;
    }
    end_ = kGifHeaderSize;
    return true;
  }

  bool Add(const Page& page, const Palette& palette, const Changes& shown, int, RecordingClock::time_point shownAt,
           std::string& error) override {
    assert(!broken_);
    bool ok = true;
    bytes_.clear();
    if (frames_ == 0) {
      // The header again, now with the palette that the frames show as the
      // global one: the same size, so it goes over the first.
      firstShown_ = shownAt;
      encoder_.AddHeader(palette, bytes_);
      end_ = 0;
    } else {
      ok = SetDelay(lastControl_, Delay(lastShown_, shownAt));
    }
    const off_t frameStart = frames_ == 0 ? static_cast<off_t>(kGifHeaderSize) : end_;
    const off_t control = end_ + static_cast<off_t>(bytes_.size());
    // The frame goes out with the last frame's delay, and the trailer after
    // it; the next frame patches the delay and goes over the trailer.
    // What changed since the frame before, where no page was shown between
    // them that was not recorded.
    const bool follows = frames_ > 0 && shown.number == lastNumber_ + 1;
    encoder_.AddFrame(page, palette, follows ? &shown : nullptr, kLastFixedFrameDelay, bytes_);
    const off_t trailer = end_ + static_cast<off_t>(bytes_.size());
    bytes_.push_back(kGifTrailer);
    ok = ok && WriteAt(end_, bytes_.data(), bytes_.size());
    if (!ok) {
      error = Failure();
      CutBackTo(frameStart);
      return false;
    }
    end_ = trailer;
    ++frames_;
    lastControl_ = control;
    lastShown_ = shownAt;
    lastNumber_ = shown.number;
    return true;
  }

  bool Finish(RecordingClock::time_point endedAt, std::string& error) override {
    bool ok = true;
    if (frames_ > 0) {
      const int delay = times_ == FrameTimes::kFixed ? kLastFixedFrameDelay : Delay(lastShown_, endedAt);
      ok = SetDelay(lastControl_, delay);
    }
    if (close(fd_) != 0 && ok) {
      writeErrno_ = errno;
      ok = false;
    }
    fd_ = -1;
    if (!ok) error = Failure();
    return ok;
  }

 private:
  bool SetDelay(off_t control, int delay) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8)};
    return WriteAt(control + static_cast<off_t>(kGifDelayOffset), bytes, sizeof bytes);
  }

  // After a failed frame: the file ends with the frames before it, and the
  // recording is over.
  void CutBackTo(off_t frameStart) {
    broken_ = true;
    // A device or a link to one cannot be cut; what it holds is not a file.
    if (ftruncate(fd_, frameStart) != 0) return;
    WriteAt(frameStart, &kGifTrailer, 1);
  }

  bool WriteAt(off_t at, const void* bytes, size_t length) {
    const int failure = WriteAll(fd_, bytes, length, {.at = at});
    if (failure != 0) writeErrno_ = failure;
    return failure == 0;
  }

  // The time from one page shown to the next in hundredths of a second,
  // each rounded from the first frame's time so that rounding never adds up.
  int Delay(RecordingClock::time_point from, RecordingClock::time_point to) const {
    if (times_ == FrameTimes::kFixed) return kFixedFrameDelay;
    const auto hundredths = [this](RecordingClock::time_point at) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - firstShown_).count();
      return (ms + 5) / 10;
    };
    return static_cast<int>(std::clamp<long long>(hundredths(to) - hundredths(from), 0, kLongestGifDelay));
  }

  std::string Failure() const {
    return "cannot write " + path_ + ": " + std::strerror(writeErrno_ != 0 ? writeErrno_ : EIO);
  }

  std::string path_;
  int fd_;
  FrameTimes times_;
  GifEncoder encoder_;
  std::vector<uint8_t> bytes_;  // what goes out next: a frame and the trailer
  bool broken_ = false;         // a frame failed; the recording is over
  int writeErrno_ = 0;          // why the last write failed
  off_t end_ = 0;               // where the trailer is, which the next frame goes over

  // The frame before
  int frames_ = 0;
  off_t lastControl_ = 0;  // its graphics control extension
  int64_t lastNumber_ = 0;  // its place among the pages shown
  RecordingClock::time_point firstShown_;
  RecordingClock::time_point lastShown_;
};

}  // namespace

std::unique_ptr<Recording> StartGif(const std::string& path, FrameTimes times, std::string& error) {
  OutputFile output;
  if (!OpenOutput(path, output, error)) {
    error = "cannot write " + path + ": " + error;
    return nullptr;
  }
  auto gif = std::make_unique<GifRecording>(path, output.fd, times);
  if (!gif->Begin(error)) {
    gif.reset();
    // The recording closed the file.
    output.fd = -1;
    DiscardOutput(path, output);
    return nullptr;
  }
  return gif;
}

}  // namespace platform
