#include "python/simulator.h"

#include <cerrno>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

#include "app/program.h"
#include "arm/kinematics.h"
#include "arm/state.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/page_on_view.h"
#include "platform/raster/changes.h"
#include "platform/raster/stretch.h"
#include "platform/record/gif_recorder.h"
#include "platform/record/png_file.h"
#include "platform/keys/key_codes.h"
#include "platform/keys/keyqueue.h"

namespace pyarmsim {

namespace {

// The globals as the process started: every value 0 but `step`'s static
// initial value. Taken before any simulator runs, and a fresh simulator
// starts from them as the program does.
const GlobalValues& ProcessStartGlobals() {
  static const GlobalValues values = [] {
    GlobalValues start{};
    SaveGlobals(start);
    return start;
  }();
  return values;
}

uint64_t simulatorsMade = 0;
// Which simulator's frame the page on view shows, and at which of its frames.
uint64_t drawnId = 0;
uint64_t drawnGeneration = 0;

// A simulator's globals in the program's while it runs, and back out after.
class Active {
 public:
  explicit Active(GlobalValues& values) : values_(values) { LoadGlobals(values_); }
  ~Active() { SaveGlobals(values_); }
  Active(const Active&) = delete;
  Active& operator=(const Active&) = delete;

 private:
  GlobalValues& values_;
};

std::string Ms(int64_t ms) { return std::to_string(ms) + " ms"; }

}  // namespace

Simulator::Simulator() : id_(++simulatorsMade), generation_(0) {
  ProcessStartGlobals();
  StartHeadlessOnce();
  globals_ = ProcessStartGlobals();
  Active active(globals_);
  StartPose();
  // The event loop's first pass shows the first frame: drawn when looked
  // at, as every frame is.
  curpage = static_cast<int16_t>(1 - curpage);
  framesShown_ = 1;
}

size_t Simulator::Check(std::span<const SessionKey> keys, bool played) const {
  if (Ended()) throw EndedError("the program has ended (Escape) and reads no more keys: make a new Simulator");
  int64_t last = LastMs();
  bool scanCodeNext = false;
  for (size_t i = 0; i < keys.size(); ++i) {
    const SessionKey& key = keys[i];
    const auto which = [&] { return "key " + std::to_string(i + 1) + " (code " + std::to_string(key.code) + ")"; };
    if (key.ms < last) throw KeyError(which() + ": the time goes back, to " + Ms(key.ms) + " after " + Ms(last));
    if (key.ms > platform::kMaxSessionMs) {
      throw KeyError(which() + ": the time " + Ms(key.ms) + " is past the latest, " + Ms(platform::kMaxSessionMs));
    }
    last = key.ms;
    const bool scanCode = scanCodeNext;
    scanCodeNext = !scanCode && key.code == platform::kKeyExtended;
    if (!scanCode && key.code == platform::kKeyEscape && i + 1 < keys.size()) {
      if (played) return i + 1;
      throw KeyError(which() + " is Escape, which ends the program: the keys after it would never be read");
    }
  }
  if (scanCodeNext) {
    throw KeyError("the last code is the 0 that starts an extended key: its scan code must come with it (0, 77 is "
                   "ArrowRight)");
  }
  return keys.size();
}

void Simulator::Read(std::span<const SessionKey> keys) {
  Active active(globals_);
  platform::ClearKeys();
  size_t next = 0;
  while (next < keys.size() && !Ended()) {
    // One pass of the event loop: a code, and the scan code that Modify
    // reads after a 0.
    const size_t count = keys[next].code == platform::kKeyExtended ? 2 : 1;
    for (size_t i = next; i < next + count; ++i) platform::PushPlayedKey(keys[i].code, keys[i].ms);
    const int16_t redraw = ReadKey(arm_, done_);
    session_.insert(session_.end(), keys.begin() + static_cast<std::ptrdiff_t>(next),
                    keys.begin() + static_cast<std::ptrdiff_t>(next + count));
    next += count;
    if (redraw) {
      // The next pass shows the frame on the page `curpage` names and
      // flips it; Frame draws it there when it is looked at.
      curpage = static_cast<int16_t>(1 - curpage);
      ++framesShown_;
      ++generation_;
    }
  }
}

void Simulator::Type(std::span<const SessionKey> keys) {
  Check(keys, false);
  Read(keys);
}

void Simulator::Play(std::span<const SessionKey> keys) { Read(keys.first(Check(keys, true))); }

const platform::Page& Simulator::Frame() {
  if (drawnId != id_ || drawnGeneration != generation_) {
    Active active(globals_);
    // Back to the page that the last frame was shown on, and drawn there as
    // the event loop draws it, which flips curpage again.
    curpage = static_cast<int16_t>(1 - curpage);
    setactivepage(curpage);
    ShowFrame();
    drawnId = id_;
    drawnGeneration = generation_;
  }
  return platform::PageOnView();
}

const platform::Palette& Simulator::FramePalette() const { return platform::PaletteOnView(); }

GlobalValues PoseAt(const std::array<int16_t, 3>& joints, int16_t clamp) {
  GlobalValues values = ProcessStartGlobals();
  Active active(values);
  SetStartValues();
  a1theta = joints[0];
  a2phi = joints[1];
  a3phi = joints[2];
  cstat = clamp;
  Modify(0);
  return values;
}

namespace {

// A folder of the module's own for the one file that the GIF recorder
// writes, removed with what is in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "armsim-python-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a folder for the GIF in " + pattern + ": " + std::strerror(errno));
    }
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string SessionGif(std::span<const SessionKey> keys, int64_t endMs) {
  Simulator played;
  keys = keys.first(played.Check(keys, true));
  const ScratchFolder folder;
  const std::string path = (folder.path() / "session.gif").string();
  std::string error;
  std::unique_ptr<platform::Recording> gif = platform::StartGif(path, platform::FrameTimes::kMeasured, error);
  if (gif == nullptr) throw std::runtime_error(error);

  // As the graphics service records a session: each page shown with what
  // changed since the one before, at the time of the key that brought it
  // about (the first at 0), until the key that ended the session.
  const auto shown = std::make_unique<platform::ShownPages>();
  const platform::RecordingClock::time_point epoch{};
  const auto record = [&](int64_t ms) {
    const platform::Page& page = played.Frame();
    const platform::Palette& palette = played.FramePalette();
    const platform::Changes& changes = shown->Show(page, palette);
    if (!gif->Add(shown->now(), palette, changes, 0, epoch + std::chrono::milliseconds(ms), error)) {
      throw std::runtime_error(error);
    }
  };
  record(0);
  size_t next = 0;
  while (next < keys.size()) {
    const size_t count = keys[next].code == platform::kKeyExtended ? 2 : 1;
    const int64_t frames = played.FramesShown();
    played.Read(keys.subspan(next, count));
    next += count;
    if (played.FramesShown() != frames) record(keys[next - 1].ms);
  }
  const int64_t end = played.Ended() ? played.LastMs() : std::max(endMs, played.LastMs());
  if (!gif->Finish(epoch + std::chrono::milliseconds(end), error)) throw std::runtime_error(error);

  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!file.good() && !file.eof()) throw std::runtime_error("cannot read back " + path);
  return bytes;
}

std::string FramePng(const platform::Page& page, const platform::Palette& palette) {
  std::string png;
  std::string error;
  if (!platform::EncodePng(page, palette, png, error)) throw std::runtime_error(error);
  return png;
}

void FrameRgb(const platform::Page& page, const platform::Palette& palette, uint8_t* out) {
  for (const uint8_t index : page) {
    const uint32_t colour = palette[index];
    *out++ = static_cast<uint8_t>(colour >> 16);
    *out++ = static_cast<uint8_t>(colour >> 8);
    *out++ = static_cast<uint8_t>(colour);
  }
}

namespace {

// Red, green, blue and alpha bytes to red, green and blue: a row of
// `width` pixels.
void PackRowOneByOne(const uint32_t* in, int width, uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const uint32_t pixel = in[x];
    out[3 * x] = static_cast<uint8_t>(pixel);
    out[3 * x + 1] = static_cast<uint8_t>(pixel >> 8);
    out[3 * x + 2] = static_cast<uint8_t>(pixel >> 16);
  }
}

#if defined(__x86_64__)
// Four pixels at a time with a byte shuffle; each store of 16 bytes writes 4
// that the next one writes again, so the last few pixels of the row go one
// by one and nothing is written past it.
__attribute__((target("ssse3"))) void PackRowShuffled(const uint32_t* in, int width, uint8_t* out) {
  const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int x = 0;
  for (; x + 6 <= width; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * x), _mm_shuffle_epi8(pixels, order));
  }
  PackRowOneByOne(in + x, width - x, out + 3 * x);
}
#endif

void PackRow(const uint32_t* in, int width, uint8_t* out) {
#if defined(__x86_64__)
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles) {
    PackRowShuffled(in, width, out);
    return;
  }
#endif
  PackRowOneByOne(in, width, out);
}

}  // namespace

void FrameRgbStretched(const platform::Page& page, const platform::Palette& palette, int width, int height,
                       uint8_t* out) {
  // One stretch a size, kept: its weights are worked out once.
  static std::map<std::pair<int, int>, std::unique_ptr<platform::Stretch>> stretches;
  static std::vector<uint32_t> row;
  static const platform::Changes kEverything;
  std::unique_ptr<platform::Stretch>& stretch = stretches[{width, height}];
  if (stretch == nullptr) stretch = std::make_unique<platform::Stretch>(width, height);
  // Red, green, blue and a full alpha, in memory order: the bytes wanted,
  // and a fourth that is dropped.
  platform::PixelTable table;
  for (size_t i = 0; i < table.size(); ++i) {
    const uint32_t colour = palette[i];
    table[i] = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
  }
  stretch->MarkChanged(kEverything);
  stretch->Update(page, table);
  // A row at a time, made and packed while it is in the cache.
  row.resize(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    stretch->MakeRows({y, y}, row.data(), width);
    PackRow(row.data(), width, out + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
  }
}

}  // namespace pyarmsim
