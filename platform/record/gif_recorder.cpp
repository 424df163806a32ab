#include "platform/record/gif_recorder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>
#include <utility>

#include "platform/record/output_file.h"

namespace platform {

namespace {

// The GIF's delay field holds 16 bits.
constexpr int kLongestDelay = 65535;
constexpr GifByteType kTrailer = 0x3B;
// Pixel aspect (n + 15) / 64: 47/64 comes closest to the 35/48 that shows
// 640 x 350 as 4:3.
constexpr GifByteType kAspectByte = 32;
// A graphics control extension is 21 F9 04, the flags, then the delay, low
// byte first.
constexpr off_t kDelayOffset = 4;

// The palette as giflib takes it; giflib copies it.
class ColourMap {
 public:
  explicit ColourMap(const Palette& palette) {
    for (size_t i = 0; i < palette.size(); ++i) {
      colours_[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                     static_cast<GifByteType>(palette[i])};
    }
  }
  ColorMapObject* get() { return &map_; }

 private:
  std::array<GifColorType, kColourCount> colours_{};
  ColorMapObject map_ = {kColourCount, 4, false, colours_.data()};
};

class GifRecording final : public Recording {
 public:
  GifRecording(std::string path, int fd, FrameTimes times)
      : path_(std::move(path)), fd_(fd), times_(times) {}
  ~GifRecording() override {
    CloseEncoder();
    if (fd_ >= 0) close(fd_);
  }

  // The file becomes a GIF of no frames, in the standard palette.
  bool Begin(std::string& error) {
    if (!OpenEncoder(kStandardPalette) || !WriteTrailer()) {
      error = Failure();
      return false;
    }
    headerEnd_ = end_;
    return true;
  }

  bool Add(const Page& page, const Palette& palette, const Changes&, int, RecordingClock::time_point shownAt,
           std::string& error) override {
    assert(!broken_);
    bool ok = true;
    if (frames_ == 0) {
      // The header again, now with the palette that the frames show as the
      // global one: the same size, so it fits over the first.
      firstShown_ = shownAt;
      CloseEncoder();
      end_ = 0;
      ok = OpenEncoder(palette);
      assert(!ok || end_ == headerEnd_);
    } else {
      ok = SetDelay(lastControl_, Delay(lastShown_, shownAt));
    }
    const off_t frameStart = frames_ == 0 ? headerEnd_ : end_;
    const off_t control = end_;
    ok = ok && WriteFrame(page, palette, ChangedRect(page, palette)) && WriteTrailer();
    if (!ok) {
      error = Failure();
      CutBackTo(frameStart);
      return false;
    }
    ++frames_;
    lastControl_ = control;
    lastShown_ = shownAt;
    lastPage_ = page;
    lastPalette_ = palette;
    return true;
  }

  bool Finish(RecordingClock::time_point endedAt, std::string& error) override {
    bool ok = true;
    if (frames_ > 0) {
      const int delay = times_ == FrameTimes::kFixed ? kLastFixedFrameDelay : Delay(lastShown_, endedAt);
      ok = SetDelay(lastControl_, delay);
    }
    CloseEncoder();
    if (close(fd_) != 0 && ok) {
      writeErrno_ = errno;
      ok = false;
    }
    fd_ = -1;
    if (!ok) error = Failure();
    return ok;
  }

 private:
  // giflib's output: the bytes go on at end_.
  static int Output(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* self = static_cast<GifRecording*>(gif->UserData);
    if (self->discarding_) return length;
    if (!self->WriteAt(self->end_, bytes, static_cast<size_t>(length))) return 0;
    self->end_ += length;
    return length;
  }

  // Opens giflib's encoder at end_ and writes the header: the screen, the
  // global palette, and the loop for ever.
  bool OpenEncoder(const Palette& palette) {
    int code = 0;
    gif_ = EGifOpen(this, Output, &code);
    if (gif_ == nullptr) {
      gifError_ = code;
      return false;
    }
    EGifSetGifVersion(gif_, true);
    gif_->AspectByte = kAspectByte;
    ColourMap map(palette);
    static constexpr GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1: the number of loops, 0 for ever.
    static constexpr GifByteType kLoopForEver[] = {1, 0, 0};
    const bool ok = EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 8, 0, map.get()) != GIF_ERROR &&
                    EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
                    EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) != GIF_ERROR &&
                    EGifPutExtensionBlock(gif_, sizeof kLoopForEver, kLoopForEver) != GIF_ERROR &&
                    EGifPutExtensionTrailer(gif_) != GIF_ERROR;
    if (!ok) gifError_ = gif_->Error;
    globalPalette_ = palette;
    return ok;
  }

  // Frees the encoder. The trailer that giflib writes on closing is dropped:
  // the file already ends with one.
  void CloseEncoder() {
    if (gif_ == nullptr) return;
    discarding_ = true;
    EGifCloseFile(gif_, nullptr);
    discarding_ = false;
    gif_ = nullptr;
  }

  // The frame, provisionally with the last frame's delay, at end_.
  bool WriteFrame(const Page& page, const Palette& palette, const Rect& rect) {
    const GraphicsControlBlock control = {DISPOSE_DO_NOT, false, kLastFixedFrameDelay, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    ColourMap map(palette);
    const int width = rect.right - rect.left + 1;
    const int height = rect.bottom - rect.top + 1;
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) != GIF_ERROR &&
              EGifPutImageDesc(gif_, rect.left, rect.top, width, height, false,
                               palette == globalPalette_ ? nullptr : map.get()) != GIF_ERROR;
    // giflib masks the pixels of a line in place, so it is handed a copy.
    std::array<GifPixelType, kScreenWidth> row;
    for (int y = rect.top; ok && y <= rect.bottom; ++y) {
      const uint8_t* from = page.data() + y * kScreenWidth + rect.left;
      std::copy(from, from + width, row.begin());
      ok = EGifPutLine(gif_, row.data(), width) != GIF_ERROR;
    }
    if (!ok) gifError_ = gif_->Error;
    return ok;
  }

  // The trailer after the last frame; the next frame is written over it.
  bool WriteTrailer() { return WriteAt(end_, &kTrailer, 1); }

  bool SetDelay(off_t control, int delay) {
    const GifByteType bytes[2] = {static_cast<GifByteType>(delay & 0xFF), static_cast<GifByteType>(delay >> 8)};
    return WriteAt(control + kDelayOffset, bytes, sizeof bytes);
  }

  // After a failed frame: the file ends with the frames before it, and the
  // encoder, left inside that frame, is not used again.
  void CutBackTo(off_t frameStart) {
    broken_ = true;
    // A device or a link to one cannot be cut; what it holds is not a file.
    if (ftruncate(fd_, frameStart) != 0) return;
    end_ = frameStart;
    WriteTrailer();
  }

  bool WriteAt(off_t at, const void* bytes, size_t length) {
    const auto* next = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
      const ssize_t written = pwrite(fd_, next, length, at);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        writeErrno_ = written < 0 ? errno : EIO;
        return false;
      }
      next += written;
      at += written;
      length -= static_cast<size_t>(written);
    }
    return true;
  }

  // The time from one page shown to the next in hundredths of a second,
  // each rounded from the first frame's time so that rounding never adds up.
  int Delay(RecordingClock::time_point from, RecordingClock::time_point to) const {
    if (times_ == FrameTimes::kFixed) return kFixedFrameDelay;
    const auto hundredths = [this](RecordingClock::time_point at) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - firstShown_).count();
      return (ms + 5) / 10;
    };
    return static_cast<int>(std::clamp<long long>(hundredths(to) - hundredths(from), 0, kLongestDelay));
  }

  // The smallest rectangle that holds every pixel that differs from the frame
  // before; the whole screen for the first frame and where the palette
  // changed, since every pixel then shows another colour.
  Rect ChangedRect(const Page& page, const Palette& palette) const {
    const Rect whole = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
    if (frames_ == 0 || palette != lastPalette_) return whole;
    const auto row = [](const Page& p, int y) { return p.data() + y * kScreenWidth; };
    const auto rowChanged = [&](int y) { return std::memcmp(row(page, y), row(lastPage_, y), kScreenWidth) != 0; };
    int top = 0;
    while (top < kScreenHeight && !rowChanged(top)) ++top;
    // Nothing changed: GIF frames are never empty, so one pixel, as it is.
    if (top == kScreenHeight) return {0, 0, 0, 0};
    int bottom = kScreenHeight - 1;
    while (!rowChanged(bottom)) --bottom;
    int left = kScreenWidth - 1;
    int right = 0;
    for (int y = top; y <= bottom; ++y) {
      const uint8_t* now = row(page, y);
      const uint8_t* before = row(lastPage_, y);
      for (int x = 0; x < left; ++x) {
        if (now[x] != before[x]) left = x;
      }
      for (int x = kScreenWidth - 1; x > right; --x) {
        if (now[x] != before[x]) right = x;
      }
    }
    return {left, top, right, bottom};
  }

  std::string Failure() const {
    const char* reason = writeErrno_ != 0 ? std::strerror(writeErrno_) : GifErrorString(gifError_);
    return "cannot write " + path_ + ": " + (reason != nullptr ? reason : "unknown error");
  }

  std::string path_;
  int fd_;
  FrameTimes times_;
  GifFileType* gif_ = nullptr;
  bool discarding_ = false;   // giflib's writes are dropped
  bool broken_ = false;       // a frame failed; the recording is over
  int writeErrno_ = 0;        // why the last write failed
  int gifError_ = 0;          // giflib's code, where no write failed
  off_t end_ = 0;             // where giflib's next bytes go
  off_t headerEnd_ = 0;       // where the first frame begins
  Palette globalPalette_{};

  // The frame before
  int frames_ = 0;
  off_t lastControl_ = 0;  // its graphics control extension
  RecordingClock::time_point firstShown_;
  RecordingClock::time_point lastShown_;
  Page lastPage_{};
  Palette lastPalette_{};
};

}  // namespace

std::unique_ptr<Recording> StartGif(const std::string& path, FrameTimes times, std::string& error) {
  OutputFile output = OpenOutput(path, error);
  if (output.fd < 0) {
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
