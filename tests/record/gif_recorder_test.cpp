// The animated GIF recording: the recorder fed frames and times of the
// test's making, then the built armsim recording sessions, read back with
// giflib and held against the PNG recording of the same keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/record/gif_recorder.h"
#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;
using platform::FrameTimes;
using platform::Page;
using platform::Palette;
using platform::RecordingClock;
using std::chrono::milliseconds;

GifRecording LoadGif(const std::string& path) {
  GifRecording gif;
  std::string error;
  EXPECT_TRUE(ReadGif(path, gif, error)) << error;
  return gif;
}

std::vector<uint32_t> AsVector(const Palette& palette) { return {palette.begin(), palette.end()}; }

std::vector<int> Delays(const GifRecording& gif) {
  std::vector<int> delays;
  for (const GifFrame& frame : gif.frames) delays.push_back(frame.delay);
  return delays;
}

// ---------------------------------------------------------------------------
// The recorder itself

class GifRecorder : public testing::Test {
 protected:
  void SetUp() override { path_ = folder_ + "/session.gif"; }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<platform::Recording> Start(FrameTimes times) {
    std::string error;
    auto recording = platform::StartGif(path_, times, error);
    EXPECT_NE(recording, nullptr) << error;
    return recording;
  }
  // The page as the graphics service hands it on: with what changed since
  // the page added before.
  void Add(platform::Recording& recording, const Page& page, const Palette& palette, int ms) {
    std::string error;
    const platform::Changes& changes = shown_->Show(page, palette);
    ASSERT_TRUE(recording.Add(shown_->now(), palette, changes, 0, start_ + milliseconds(ms), error)) << error;
  }
  static void Finish(platform::Recording& recording, int ms) {
    std::string error;
    ASSERT_TRUE(recording.Finish(start_ + milliseconds(ms), error)) << error;
  }

  std::string folder_ = MakeTempFolder();
  std::string path_;
  std::unique_ptr<platform::ShownPages> shown_ = std::make_unique<platform::ShownPages>();
  static inline const RecordingClock::time_point start_ = RecordingClock::now();
};

Palette Displayed() {
  Palette palette = platform::kStandardPalette;
  palette[0] = palette[7];
  return palette;
}

void Set(Page& page, int x, int y, uint8_t colour) {
  page[static_cast<size_t>(y * platform::kScreenWidth + x)] = colour;
}

TEST_F(GifRecorder, StoresTheChangedRectangleAndThePaletteOfEachFrame) {
  Page page{};
  std::vector<Page> pages;
  std::vector<Palette> palettes;
  struct Expected {
    const char* name;
    int left, top, width, height;
    bool localPalette;
  };
  std::vector<Expected> expected;
  auto frame = [&](const char* name, int left, int top, int width, int height, bool local,
                   const Palette& palette) {
    pages.push_back(page);
    palettes.push_back(palette);
    expected.push_back({name, left, top, width, height, local});
  };
  // Its palette becomes the global one.
  frame("the first frame, whole", 0, 0, 640, 350, false, Displayed());
  // An F, which no mirror or turn maps onto itself, and a far pixel.
  for (int y = 10; y <= 20; ++y) Set(page, 30, y, 9);
  for (int x = 30; x <= 36; ++x) Set(page, x, 10, 9);
  for (int x = 30; x <= 34; ++x) Set(page, x, 15, 14);
  Set(page, 201, 33, 15);
  frame("an F and a pixel", 30, 10, 172, 24, false, Displayed());
  frame("nothing changed: one pixel", 0, 0, 1, 1, false, Displayed());
  Set(page, 639, 349, 1);
  frame("the bottom-right corner", 639, 349, 1, 1, false, Displayed());
  Set(page, 30, 10, 0);
  Set(page, 0, 200, 3);
  frame("a pixel cleared, one at the left edge", 0, 10, 31, 191, false, Displayed());
  frame("entry 0 back to black: the whole screen", 0, 0, 640, 350, true, platform::kStandardPalette);
  frame("the same again: one pixel, in its palette", 0, 0, 1, 1, true, platform::kStandardPalette);

  auto recording = Start(FrameTimes::kFixed);
  ASSERT_NE(recording, nullptr);
  for (size_t i = 0; i < pages.size(); ++i) Add(*recording, pages[i], palettes[i], 0);
  Finish(*recording, 0);

  const GifRecording gif = LoadGif(path_);
  EXPECT_TRUE(gif.complete) << gif.stoppedBecause;
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 350);
  EXPECT_EQ(gif.loops, 0);
  EXPECT_EQ(gif.palette, AsVector(Displayed()));
  ASSERT_EQ(gif.frames.size(), pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    const GifFrame& f = gif.frames[i];
    EXPECT_EQ(f.left, expected[i].left);
    EXPECT_EQ(f.top, expected[i].top);
    EXPECT_EQ(f.width, expected[i].width);
    EXPECT_EQ(f.height, expected[i].height);
    EXPECT_EQ(f.localPalette, expected[i].localPalette);
    EXPECT_EQ(f.palette, AsVector(palettes[i]));
    EXPECT_EQ(f.disposal, 1);  // drawn over the frame before
    // Where every pixel shows anew (the first frame, new colours), none is
    // left to the frame before.
    if (expected[i].width * expected[i].height == 640 * 350) {
      EXPECT_EQ(f.transparent, -1);
    }
    EXPECT_TRUE(std::equal(f.picture.begin(), f.picture.end(), pages[i].begin(), pages[i].end()));
  }
}

TEST_F(GifRecorder, APageShownBetweenTwoFramesMakesTheSecondWhole) {
  // A page shown that is no frame (as setbkcolor shows one): what the
  // graphics service hands on with the next frame is what changed since
  // that page, not since the frame before, so the frame is the whole screen.
  auto recording = Start(FrameTimes::kFixed);
  ASSERT_NE(recording, nullptr);
  Page page{};
  Add(*recording, page, Displayed(), 0);
  Set(page, 300, 100, 4);
  shown_->Show(page, Displayed());
  Set(page, 20, 20, 5);
  Add(*recording, page, Displayed(), 0);
  Finish(*recording, 0);
  const GifRecording gif = LoadGif(path_);
  ASSERT_EQ(gif.frames.size(), 2u);
  const GifFrame& f = gif.frames[1];
  EXPECT_EQ((std::array<int, 4>{f.left, f.top, f.width, f.height}), (std::array<int, 4>{0, 0, 640, 350}));
  EXPECT_TRUE(std::equal(f.picture.begin(), f.picture.end(), page.begin(), page.end()));
}

TEST_F(GifRecorder, DelaysAreTheTimesOnScreen) {
  struct Case {
    const char* name;
    FrameTimes times;
    std::vector<int> shownAt;  // ms after the first frame
    int endedAt;
    std::vector<int> delays;   // hundredths of a second
  };
  const std::vector<Case> cases = {
      {"headless: 10 each, the last 200", FrameTimes::kFixed, {0, 5000, 5001}, 90000, {10, 10, 200}},
      {"measured, each rounded from the first frame", FrameTimes::kMeasured, {0, 254, 1003, 1010, 1014},
       3000, {25, 75, 1, 0, 199}},
      {"longer than the field holds", FrameTimes::kMeasured, {0, 700000}, 700001, {65535, 0}},
      {"a single frame", FrameTimes::kMeasured, {0}, 1234, {123}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto recording = Start(c.times);
    ASSERT_NE(recording, nullptr);
    Page page{};
    for (size_t i = 0; i < c.shownAt.size(); ++i) {
      Set(page, static_cast<int>(i), 0, 15);
      Add(*recording, page, Displayed(), c.shownAt[i]);
    }
    Finish(*recording, c.endedAt);
    const GifRecording gif = LoadGif(path_);
    EXPECT_TRUE(gif.complete) << gif.stoppedBecause;
    EXPECT_EQ(Delays(gif), c.delays);
  }
}

TEST_F(GifRecorder, IsAWholeGifAfterEveryFrame) {
  // What a kill between two frames leaves: every frame so far, the last with
  // the last frame's delay.
  auto recording = Start(FrameTimes::kMeasured);
  ASSERT_NE(recording, nullptr);
  GifRecording gif = LoadGif(path_);
  EXPECT_TRUE(gif.complete) << "a GIF of no frames before the first: " << gif.stoppedBecause;
  EXPECT_TRUE(gif.frames.empty());
  Page page{};
  for (int i = 0; i < 4; ++i) {
    Set(page, 100 + i, 100, 12);
    Add(*recording, page, Displayed(), 500 * i);
    gif = LoadGif(path_);
    EXPECT_TRUE(gif.complete) << gif.stoppedBecause;
    ASSERT_EQ(gif.frames.size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(gif.frames.back().delay, platform::kLastFixedFrameDelay);
    if (i > 0) {
      EXPECT_EQ(gif.frames[static_cast<size_t>(i - 1)].delay, 50);
    }
  }
  Finish(*recording, 2000);
}

TEST_F(GifRecorder, APathThatCannotBeWrittenIsRefusedAtTheStart) {
  struct Case {
    const char* name;
    std::string path;
    bool linkStays;
  };
  fs::create_directory(folder_ + "/folder.gif");
  std::vector<Case> cases = {
      {"a missing folder", folder_ + "/missing/session.gif", false},
      {"a folder of that name", folder_ + "/folder.gif", false},
  };
  if (fs::exists("/dev/full")) {
    fs::create_symlink("/dev/full", folder_ + "/full.gif");
    cases.push_back({"a link to a full device", folder_ + "/full.gif", true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(platform::StartGif(c.path, FrameTimes::kFixed, error), nullptr);
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(fs::is_symlink(c.path), c.linkStays);
  }
  EXPECT_FALSE(fs::exists(folder_ + "/missing"));
}

// ---------------------------------------------------------------------------
// Through the built armsim

const std::string kRight("\x00\x4d", 2);
const std::string kLeft("\x00\x4b", 2);
const std::string kUp("\x00\x48", 2);
const std::string kEscape = "\x1b";
// Each joint both ways, the clamp opened and closed, a key that changes
// nothing on screen, a digit that draws nothing.
const std::string kSession =
    "1" + kRight + kRight + kLeft + "2" + kLeft + kLeft + " " + "3" + kRight + kUp + " " + kRight + kEscape;
constexpr size_t kSessionFrames = 11;

struct Png {
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette;
};

// The frames of the PNG recording of `keys`.
std::vector<Png> PngRecording(const std::string& keys) {
  const std::string folder = MakeTempFolder();
  const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "rec"}}, keys, folder);
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<Png> frames;
  for (const std::string& line : ReadLines(folder + "/rec/frames.tsv")) {
    PngImage image;
    std::string error;
    EXPECT_TRUE(ReadPng(folder + "/rec/frame-" + line.substr(0, 6) + ".png", image, error)) << error;
    frames.push_back({image.pixels, image.palette});
  }
  fs::remove_all(folder);
  return frames;
}

// The smallest rectangle that holds every pixel in which `a` and `b` differ,
// as left, top, width, height; one pixel at the top-left where none does.
std::array<int, 4> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int left = 640, top = 350, right = -1, bottom = -1;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (a[static_cast<size_t>(y * 640 + x)] == b[static_cast<size_t>(y * 640 + x)]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {0, 0, 1, 1};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The GIF frames hold the PNG frames' pictures, index for index.
void ExpectSamePictures(const GifRecording& gif, const std::vector<Png>& pngs, size_t count) {
  ASSERT_EQ(gif.frames.size(), count);
  ASSERT_LE(count, pngs.size());
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_TRUE(gif.frames[i].picture == pngs[i].pixels);
    EXPECT_EQ(gif.frames[i].palette, pngs[i].palette);
  }
}

class GifSession : public testing::Test {
 protected:
  static void SetUpTestSuite() { pngs_ = PngRecording(kSession); }
  void TearDown() override { fs::remove_all(folder_); }

  static inline std::vector<Png> pngs_;
  std::string folder_ = MakeTempFolder();
};

TEST_F(GifSession, EveryFrameIsThePngFramePixelForPixel) {
  ASSERT_EQ(pngs_.size(), kSessionFrames);
  const RunResult run =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "session.gif"}}, kSession, folder_);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_FALSE(fs::exists(folder_ + "/frames.tsv"));
  const GifRecording gif = LoadGif(folder_ + "/session.gif");
  EXPECT_TRUE(gif.complete) << gif.stoppedBecause;
  EXPECT_EQ(gif.width, 640);
  EXPECT_EQ(gif.height, 350);
  EXPECT_EQ(gif.loops, 0);
  // The pixel aspect closest to the 4:3 picture: (32 + 15) / 64.
  EXPECT_EQ(gif.aspectByte, 32);
  EXPECT_EQ(gif.palette, pngs_[0].palette);
  ExpectSamePictures(gif, pngs_, kSessionFrames);
  std::vector<int> delays(kSessionFrames, 10);
  delays.back() = 200;
  EXPECT_EQ(Delays(gif), delays);
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    const GifFrame& f = gif.frames[i];
    const std::array<int, 4> rect =
        i == 0 ? std::array<int, 4>{0, 0, 640, 350} : Differences(pngs_[i - 1].pixels, pngs_[i].pixels);
    EXPECT_EQ((std::array<int, 4>{f.left, f.top, f.width, f.height}), rect);
    EXPECT_FALSE(f.localPalette);
  }
  // The Up key changed nothing on screen.
  EXPECT_EQ(gif.frames[8].width * gif.frames[8].height, 1);
}

TEST_F(GifSession, APathThatCannotBeWrittenIsOneLineBeforeTheSession) {
  fs::create_directory(folder_ + "/folder.gif");
  WriteFile(folder_ + "/plain", "a file");
  for (const std::string& path : {folder_ + "/plain/session.gif", folder_ + "/folder.gif"}) {
    SCOPED_TRACE(path);
    const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", path}}, kSession);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_NE(run.errors.find(path), std::string::npos) << run.errors;
    EXPECT_EQ(run.inputRead, 0);
  }
}

// While it lives, files that this process and its children write may grow to
// `bytes` at most, and a write past that fails (EFBIG) instead of raising
// SIGXFSZ, which would kill the writer.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  rlimit before_{};
  void (*handler_)(int) = nullptr;
};

TEST_F(GifSession, AWriteThatFailsKeepsEveryFrameBeforeIt) {
  // The whole recording's size; limits below it make a later frame fail.
  ASSERT_EQ(RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "whole.gif"}}, kSession, folder_).status, 0);
  const auto whole = static_cast<rlim_t>(fs::file_size(folder_ + "/whole.gif"));
  struct Case {
    const char* name;
    rlim_t limit;
    size_t fewest, most;  // frames kept
  };
  const std::vector<Case> cases = {
      {"no room for the last trailer", whole - 1, kSessionFrames - 1, kSessionFrames - 1},
      {"room for half of it", whole / 2, 1, kSessionFrames - 2},
      // The header, 80 bytes, and the trailer after it fit.
      {"no room for the first frame", 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string gifPath = folder_ + "/cut.gif";
    RunResult run;
    {
      const FileSizeLimit limit(c.limit);
      run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "cut.gif"}}, kSession, folder_);
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_NE(run.errors.find("cut.gif"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("recording stopped"), std::string::npos) << run.errors;
    // The session went on to its Escape.
    EXPECT_EQ(run.inputRead, static_cast<long>(kSession.size()));
    const GifRecording gif = LoadGif(gifPath);
    EXPECT_TRUE(gif.complete) << gif.stoppedBecause;
    EXPECT_LE(fs::file_size(gifPath), c.limit);
    EXPECT_GE(gif.frames.size(), c.fewest);
    EXPECT_LE(gif.frames.size(), c.most);
    ExpectSamePictures(gif, pngs_, gif.frames.size());
    // The frame that is now the last shows for the last frame's time.
    if (!gif.frames.empty()) {
      EXPECT_EQ(gif.frames.back().delay, 200);
    }
  }
  ASSERT_EQ(RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "cut.gif"}}, kSession, folder_).status, 0)
      << "a recording with room for all of it";
}

TEST_F(GifSession, AKilledSessionLeavesEveryFrameShown) {
  Process running = StartArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "killed.gif"}}, folder_);
  ASSERT_TRUE(running.started()) << running.failure();
  // Three of the session's frames after the first, then no more keys.
  ASSERT_TRUE(running.Write(kSession.substr(0, 8)));
  const std::string path = folder_ + "/killed.gif";
  // Until the fourth frame and the trailer after it are out; then armsim
  // waits for a key.
  GifRecording gif;
  for (int tries = 0; tries < 500 && !(gif.complete && gif.frames.size() == 4); ++tries) {
    std::this_thread::sleep_for(milliseconds(10));
    std::string error;
    ReadGif(path, gif, error);
  }
  EXPECT_EQ(Describe(running.End(SIGKILL, std::chrono::seconds(10))), "killed by signal 9");
  gif = LoadGif(path);
  EXPECT_TRUE(gif.complete) << gif.stoppedBecause;
  ExpectSamePictures(gif, pngs_, 4);
  EXPECT_EQ(Delays(gif), (std::vector<int>{10, 10, 10, 200}));
}

TEST(GifFile, ACutAnywhereStillReadsUpToTheLastWholeFrame) {
  // What a kill in the middle of writing a frame leaves: the file cut at any
  // byte reads as every frame whose bytes are all there.
  const std::string folder = MakeTempFolder();
  const std::string keys = "1" + kRight + kRight + kEscape;
  ASSERT_EQ(RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "s.gif"}}, keys, folder).status, 0);
  const std::string bytes = ReadFile(folder + "/s.gif");
  const GifRecording whole = LoadGif(folder + "/s.gif");
  ASSERT_EQ(whole.frames.size(), 3u);
  size_t lastCount = 0;
  for (size_t cut = 800; cut < bytes.size(); cut += 7) {
    WriteFile(folder + "/cut.gif", bytes.substr(0, cut));
    GifRecording gif;
    std::string error;
    ASSERT_TRUE(ReadGif(folder + "/cut.gif", gif, error)) << cut << ": " << error;
    EXPECT_FALSE(gif.complete) << cut;
    ASSERT_LT(gif.frames.size(), whole.frames.size()) << cut;
    ASSERT_GE(gif.frames.size(), lastCount) << cut;
    lastCount = gif.frames.size();
    for (size_t i = 0; i < gif.frames.size(); ++i) ASSERT_TRUE(gif.frames[i].picture == whole.frames[i].picture);
  }
  EXPECT_EQ(lastCount, 2u);
  fs::remove_all(folder);
}

}  // namespace
