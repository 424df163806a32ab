#include "python/simulator.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "app/program.h"
#include "arm/kinematics.h"
#include "arm/state.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/page_on_view.h"
#include "platform/raster/changes.h"
#include "platform/record/gif_recorder.h"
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

}  // namespace pyarmsim
