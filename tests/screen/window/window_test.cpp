// The window, end to end: the built armsim in a real X server (Xvfb, started
// by each test on a display of its own), typed at with xdotool, its window's
// pixels read back from the server. No window manager runs, as in CI.
//
// Every wait is bounded: a test that goes wrong fails, it does not hang.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/screen/window/window.h"
#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/processes.h"
#include "tests/support/processor_use.h"
#include "tests/support/run_armsim.h"
#include "tests/support/run_command.h"
#include "tests/support/waiting.h"
#include "tests/support/xserver.h"

// Last: Xlib defines macros (None, Status, Bool, ...) that nothing above
// should see.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTimeout = 15s;
constexpr auto kToolTimeout = 15s;
constexpr auto kExitTimeout = 10s;
constexpr auto kFrameTimeout = 10s;
// How long an idle armsim is watched.
constexpr std::chrono::milliseconds kIdleSpan = 1s;

// ---------------------------------------------------------------------------
// Processes

using ToolResult = CommandResult;

// Runs an X tool on `display` to its end, at most kToolTimeout.
ToolResult RunTool(const std::string& display, const std::vector<std::string>& argv) {
  CommandOptions options;
  options.environment = TestEnvironment({"DISPLAY=" + display});
  options.timeout = kToolTimeout;
  return RunCommand(argv, options);
}

// ---------------------------------------------------------------------------
// armsim in the window

// Where armsim records frame `number` into `folder`.
std::string FramePath(const std::string& folder, size_t number) { return RecordedFramePath(folder + "/rec", number); }

class Armsim {
 public:
  // Runs armsim (or `binary`, armsim with something beside it), recording
  // into the rec/ folder of a fresh folder (unless the settings name another
  // recording), in which it runs unless `workFolder` names another.
  Armsim(const std::vector<std::string>& settings, const std::string& display, const std::string& workFolder = "",
         const std::string& binary = ARMSIM_BINARY)
      : folder_(MakeTempFolder()), process_({binary}, Options(settings, display, folder_, workFolder)) {}

  ~Armsim() {
    process_.End(SIGKILL, kExitTimeout);
    fs::remove_all(folder_);
  }

  Armsim(const Armsim&) = delete;
  Armsim& operator=(const Armsim&) = delete;

  pid_t pid() const { return process_.pid(); }
  const std::string& folder() const { return folder_; }
  std::string FramePath(size_t number) const { return ::FramePath(folder_, number); }
  std::vector<std::string> Frames() const { return ReadLines(folder_ + "/rec/frames.tsv"); }

  // Whether at least `count` frames are recorded within kFrameTimeout.
  bool WaitForFrames(size_t count) const {
    const auto deadline = Clock::now() + kFrameTimeout;
    while (Frames().size() < count) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  // The exit status, -1 where armsim did not exit within kExitTimeout.
  int Wait() { return process_.WaitForStatus(kExitTimeout); }

  // How armsim ended; killed where it still runs after `timeout`.
  Ending WaitForEnding(Clock::duration timeout) { return process_.Wait(timeout); }

  std::string Errors() const { return process_.Errors(); }

  // What armsim has said once it has said anything, within kFrameTimeout.
  std::string WaitForErrors() const {
    const auto deadline = Clock::now() + kFrameTimeout;
    while (Errors().empty() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return Errors();
  }

 private:
  static ProcessOptions Options(const std::vector<std::string>& settings, const std::string& display,
                                const std::string& folder, const std::string& workFolder) {
    std::vector<std::string> environment;
    if (!display.empty()) environment.push_back("DISPLAY=" + display);
    const bool recordingNamed = std::any_of(settings.begin(), settings.end(), [](const std::string& setting) {
      return setting.rfind("ARMSIM_RECORD=", 0) == 0;
    });
    if (!recordingNamed) environment.push_back("ARMSIM_RECORD=" + folder + "/rec");
    environment.insert(environment.end(), settings.begin(), settings.end());
    // A setting replaces what the test's own environment has of it (HOME).
    std::vector<std::string> replaced;
    for (const std::string& setting : settings) replaced.push_back(setting.substr(0, setting.find('=') + 1));
    ProcessOptions options;
    options.environment = TestEnvironment(environment, replaced);
    options.folder = workFolder.empty() ? folder : workFolder;
    options.errors = ProcessOptions::Output::kKept;
    return options;
  }

  std::string folder_;
  Process process_;
};

// ---------------------------------------------------------------------------
// The window as the X server has it

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

int Shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Xlib's own handler ends the process on any error; a failed request here
// is a failed check instead.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class XClient {
 public:
  explicit XClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    XSetErrorHandler(IgnoreXError);
  }
  ~XClient() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return display_ != nullptr; }

  // The window's own pixels, read from the server.
  bool Capture(::Window window, Picture& picture) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<size_t>(picture.width * picture.height));
    const int red = Shift(image->red_mask);
    const int green = Shift(image->green_mask);
    const int blue = Shift(image->blue_mask);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        picture.pixels[static_cast<size_t>(y * picture.width + x)] =
            static_cast<uint32_t>(((pixel & image->red_mask) >> red) << 16 |
                                  ((pixel & image->green_mask) >> green) << 8 |
                                  ((pixel & image->blue_mask) >> blue));
      }
    }
    XDestroyImage(image);
    return true;
  }

  // The window's title as the window manager reads it (_NET_WM_NAME, in
  // UTF-8); "" where it has none.
  std::string Title(::Window window) {
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
      if (type == utf8 && format == 8) title.assign(reinterpret_cast<const char*>(data), count);
      XFree(data);
    }
    return title;
  }

  // A window of another program on view, for the keyboard to go to.
  ::Window OpenOtherWindow() {
    const ::Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 200, 0, 0, 0);
    XStoreName(display_, other, "another program");
    XMapWindow(display_, other);
    XSync(display_, False);
    return other;
  }

  // What a window manager sends when the user clicks the window's close
  // button: WM_DELETE_WINDOW under WM_PROTOCOLS.
  void RequestClose(::Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

// ---------------------------------------------------------------------------
// Helpers of the tests

// armsim's window once it is on view and has the keyboard; 0 where it never
// shows.
::Window FindAndFocusWindow(const std::string& display) {
  const ToolResult found =
      RunTool(display, {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^armsim(:|$)"});
  if (found.status != 0) return 0;
  const ::Window window = std::strtoul(found.output.c_str(), nullptr, 10);
  if (window == 0) return 0;
  if (RunTool(display, {"xdotool", "windowfocus", "--sync", std::to_string(window)}).status != 0) return 0;
  return window;
}

bool TypeKeys(const std::string& display, const std::vector<std::string>& keys) {
  std::vector<std::string> argv = {"xdotool", "key", "--delay", "30"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return RunTool(display, argv).status == 0;
}

// "" where the two PNGs hold the same picture in the same palette.
std::string PngDifference(const std::string& expectedPath, const std::string& actualPath) {
  PngImage expected;
  PngImage actual;
  std::string error;
  if (!ReadPng(expectedPath, expected, error) || !ReadPng(actualPath, actual, error)) return error;
  if (expected.width != actual.width || expected.height != actual.height) return "sizes differ";
  if (expected.palette != actual.palette) return "palettes differ";
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.At(x, y) != actual.At(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(actual.At(x, y)) + ", not " + std::to_string(expected.At(x, y));
      }
    }
  }
  return "";
}

// Where the picture lies in a window: the largest 4:3 rectangle, centred;
// the rest is black.
struct Frame {
  int x, y, width, height;
};

Frame FrameIn(int width, int height) {
  Frame frame = {0, 0, width, height};
  if (width * 3 > height * 4) {
    frame.width = height * 4 / 3;
  } else {
    frame.height = width * 3 / 4;
  }
  frame.x = (width - frame.width) / 2;
  frame.y = (height - frame.height) / 2;
  return frame;
}

// The page pixel under the middle of window pixel (x, y).
std::pair<int, int> PagePixelUnder(const Frame& frame, int x, int y, const PngImage& page) {
  return {static_cast<int>((2L * (x - frame.x) + 1) * page.width / (2L * frame.width)),
          static_cast<int>((2L * (y - frame.y) + 1) * page.height / (2L * frame.height))};
}

// Checks the window against the page. Wherever the page pixel under a window
// pixel and its eight neighbours have one colour, the window shows exactly
// that colour, whatever the smoothing did at the edges between colours; a
// pixel more than one away from the frame is black. Returns the first
// mismatch, "" for none; `checked` counts the frame's pixels compared.
std::string PictureMismatch(const Picture& picture, const PngImage& page, long& checked) {
  const Frame frame = FrameIn(picture.width, picture.height);
  checked = 0;
  char text[160];
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const bool inside = x >= frame.x && x < frame.x + frame.width && y >= frame.y && y < frame.y + frame.height;
      if (!inside) {
        const bool nearFrame = x >= frame.x - 1 && x <= frame.x + frame.width && y >= frame.y - 1 &&
                               y <= frame.y + frame.height;
        if (!nearFrame && picture.At(x, y) != 0) {
          std::snprintf(text, sizeof text, "window pixel (%d, %d), outside the picture, is %06X", x, y,
                        picture.At(x, y));
          return text;
        }
        continue;
      }
      const auto [px, py] = PagePixelUnder(frame, x, y, page);
      const uint8_t index = page.At(px, py);
      bool even = true;
      for (int dy = -1; dy <= 1 && even; ++dy) {
        for (int dx = -1; dx <= 1 && even; ++dx) {
          const int nx = std::clamp(px + dx, 0, page.width - 1);
          const int ny = std::clamp(py + dy, 0, page.height - 1);
          even = page.At(nx, ny) == index;
        }
      }
      if (!even) continue;
      ++checked;
      if (picture.At(x, y) != page.palette[index]) {
        std::snprintf(text, sizeof text, "window pixel (%d, %d) is %06X, page pixel (%d, %d) %06X", x, y,
                      picture.At(x, y), px, py, page.palette[index]);
        return text;
      }
    }
  }
  return "";
}

// The 4:3 picture of `page` at width x height as a box filter makes it,
// worked out here on its own: each page pixel covers a rectangle of
// width / 640 by height / 350 picture pixels, and each picture pixel is the
// mean of the page colours under it, each weighed by the area it covers.
Picture BoxFiltered(const PngImage& page, int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width * height));
  const double cellWidth = static_cast<double>(width) / page.width;
  const double cellHeight = static_cast<double>(height) / page.height;
  // How much of picture interval [i, i + 1) page cell c of length `cell` covers.
  const auto overlap = [](int i, int c, double cell) {
    return std::max(0.0, std::min(i + 1.0, (c + 1) * cell) - std::max(static_cast<double>(i), c * cell));
  };
  for (int y = 0; y < height; ++y) {
    const int top = static_cast<int>(y / cellHeight);
    const int bottom = std::min(static_cast<int>((y + 1) / cellHeight), page.height - 1);
    for (int x = 0; x < width; ++x) {
      const int left = static_cast<int>(x / cellWidth);
      const int right = std::min(static_cast<int>((x + 1) / cellWidth), page.width - 1);
      double sum[3] = {0, 0, 0};
      for (int py = top; py <= bottom; ++py) {
        for (int px = left; px <= right; ++px) {
          const double area = overlap(y, py, cellHeight) * overlap(x, px, cellWidth);
          const uint32_t rgb = page.palette[page.At(px, py)];
          for (int channel = 0; channel < 3; ++channel) sum[channel] += area * ((rgb >> (16 - 8 * channel)) & 0xFF);
        }
      }
      uint32_t rgb = 0;
      for (int channel = 0; channel < 3; ++channel) {
        rgb |= static_cast<uint32_t>(std::lround(sum[channel])) << (16 - 8 * channel);
      }
      picture.pixels[static_cast<size_t>(y * width + x)] = rgb;
    }
  }
  return picture;
}

// The first window pixel that is not the box-filtered page within
// `tolerance` per colour channel inside the 4:3 frame, or not black outside
// it; "" where there is none.
std::string BoxFilterMismatch(const Picture& window, const PngImage& page, int tolerance) {
  const Frame frame = FrameIn(window.width, window.height);
  const Picture expected = BoxFiltered(page, frame.width, frame.height);
  char text[160];
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const uint32_t got = window.At(x, y);
      const bool inside = x >= frame.x && x < frame.x + frame.width && y >= frame.y && y < frame.y + frame.height;
      if (!inside) {
        if (got != 0) {
          std::snprintf(text, sizeof text, "window pixel (%d, %d), outside the %d x %d frame at (%d, %d), is %06X", x,
                        y, frame.width, frame.height, frame.x, frame.y, got);
          return text;
        }
        continue;
      }
      const uint32_t want = expected.At(x - frame.x, y - frame.y);
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance) {
          std::snprintf(text, sizeof text, "window pixel (%d, %d) is %06X, the box-filtered page %06X", x, y, got,
                        want);
          return text;
        }
      }
    }
  }
  return "";
}

// The window pixel in the middle of page pixel (x, y).
uint32_t WindowColourOverPage(const Picture& picture, const PngImage& page, int x, int y) {
  const Frame frame = FrameIn(picture.width, picture.height);
  const int wx = frame.x + static_cast<int>((2L * x + 1) * frame.width / (2L * page.width));
  const int wy = frame.y + static_cast<int>((2L * y + 1) * frame.height / (2L * page.height));
  return picture.At(wx, wy);
}

// Whether `file` is armsim-YYYYMMDD-HHMMSS.png.
bool IsScreenshotName(const std::string& file) {
  const std::string pattern = "armsim-dddddddd-dddddd.png";
  if (file.size() != pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = file[i] >= '0' && file[i] <= '9';
    if (pattern[i] == 'd' ? !digit : file[i] != pattern[i]) return false;
  }
  return true;
}

// The key codes that the typed keys give, as headless standard input.
const std::string kRight("\x00\x4d", 2);
const std::string kLeft("\x00\x4b", 2);
const std::string kUp("\x00\x48", 2);

// ---------------------------------------------------------------------------
// The tests

class WindowTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start"; }

  // Starts armsim and waits until its window is on view with the keyboard
  // and the first frame is recorded.
  // With `gif`, the recording the settings name, the first frame is waited
  // for there.
  void Start(const std::vector<std::string>& settings = {"ARMSIM_SCALE=1"}, const std::string& workFolder = "",
             const std::string& binary = ARMSIM_BINARY, const std::string& gif = "") {
    armsim_ = std::make_unique<Armsim>(settings, server_.display(), workFolder, binary);
    ASSERT_GT(armsim_->pid(), 0);
    window_ = FindAndFocusWindow(server_.display());
    ASSERT_NE(window_, 0u) << "no window; armsim said: " << armsim_->Errors();
    if (gif.empty()) {
      ASSERT_TRUE(armsim_->WaitForFrames(1)) << armsim_->Errors();
      return;
    }
    const auto deadline = Clock::now() + kFrameTimeout;
    GifRecording recording;
    std::string error;
    while (!ReadGif(gif, recording, error) || recording.frames.empty()) {
      ASSERT_LT(Clock::now(), deadline) << "no frame in " << gif << "; armsim said: " << armsim_->Errors();
      std::this_thread::sleep_for(20ms);
    }
  }

  // Starts armsim with gamepads of SDL's own, worked by `script`
  // (pad_armsim.cpp says how) once the window has the focus, without which
  // SDL hands it no gamepad's press.
  void StartWithPads(const std::string& script) {
    scriptFolder_ = MakeTempFolder();
    const std::string focused = scriptFolder_ + "/focused";
    std::ofstream(scriptFolder_ + "/pad.script") << "wait-for " << focused << "\n" << script;
    Start({"ARMSIM_SCALE=1", "PAD_SCRIPT=" + scriptFolder_ + "/pad.script"}, "", PAD_ARMSIM_BINARY);
    std::ofstream(focused) << "";
  }

  // The session's frames are those that `codes` draw headless, every one.
  void ExpectTheFramesOf(const std::string& codes) {
    const std::string folder = MakeTempFolder();
    const RunResult headless = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", folder + "/rec"}}, codes);
    ASSERT_EQ(headless.status, 0) << headless.errors;
    const std::vector<std::string> expected = ReadLines(folder + "/rec/frames.tsv");
    ASSERT_EQ(armsim_->Frames(), expected);
    for (size_t i = 1; i <= expected.size(); ++i) {
      EXPECT_EQ(PngDifference(FramePath(folder, i), armsim_->FramePath(i)), "") << "frame " << i;
    }
    fs::remove_all(folder);
  }

  void TearDown() override {
    if (!scriptFolder_.empty()) fs::remove_all(scriptFolder_);
  }

  // Captures the window, width x height, until `mismatch` finds nothing
  // amiss in it (the latest frame may still be on its way to the server), at
  // most a few seconds; what it found last, "" once nothing.
  std::string CaptureUntilRight(int width, int height, const std::function<std::string(const Picture&)>& mismatch,
                                Picture& picture) {
    XClient client(server_.display());
    if (!client.connected()) return "cannot connect to the X server";
    std::string found = "no capture";
    const auto deadline = Clock::now() + 5s;
    do {
      if (client.Capture(window_, picture)) {
        found = picture.width != width || picture.height != height
                    ? "the window is " + std::to_string(picture.width) + " x " + std::to_string(picture.height)
                    : mismatch(picture);
      }
      if (!found.empty()) std::this_thread::sleep_for(50ms);
    } while (!found.empty() && Clock::now() < deadline);
    return found;
  }

  // The window shows `page` (PictureMismatch).
  void ExpectWindowShows(const PngImage& page, int width, int height) {
    Picture picture;
    long checked = 0;
    EXPECT_EQ(CaptureUntilRight(
                  width, height, [&](const Picture& shown) { return PictureMismatch(shown, page, checked); }, picture),
              "");
    // Most of the screen lies inside areas of one colour: the comparison
    // above covered it.
    const Frame frame = FrameIn(width, height);
    EXPECT_GT(checked, static_cast<long>(frame.width) * frame.height * 8 / 10);
    // The work area, away from the arm, and the title panel, below the title.
    EXPECT_EQ(WindowColourOverPage(picture, page, 160, 40), 0x5555FFu);
    EXPECT_EQ(WindowColourOverPage(picture, page, 600, 250), 0x5555FFu);
    EXPECT_EQ(WindowColourOverPage(picture, page, 20, 200), 0xFFFFFFu);
    EXPECT_EQ(WindowColourOverPage(picture, page, 120, 150), 0xFFFFFFu);
  }

  // The window is `page` box-filtered within `tolerance` (BoxFilterMismatch).
  void ExpectWindowIsBoxFiltered(const PngImage& page, int width, int height, int tolerance) {
    Picture picture;
    EXPECT_EQ(CaptureUntilRight(
                  width, height,
                  [&](const Picture& shown) { return BoxFilterMismatch(shown, page, tolerance); }, picture),
              "");
  }

  XServer server_;
  std::unique_ptr<Armsim> armsim_;
  ::Window window_ = 0;
  std::string scriptFolder_;  // where a gamepad script and its signs are
};

TEST_F(WindowTest, TypedKeysDrawTheFramesTheirCodesDrawHeadless) {
  Start();
  ASSERT_TRUE(TypeKeys(server_.display(), {"1", "Right", "2", "Right", "Right", "Left", "space", "3", "Left", "Up",
                                           "space", "Escape"}));
  ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  EXPECT_EQ(armsim_->Errors(), "");
  // The start-up frame and one for each arrow and space, each key once.
  EXPECT_EQ(armsim_->Frames().size(), 9u);
  ExpectTheFramesOf("1" + kRight + "2" + kRight + kRight + kLeft + " 3" + kLeft + kUp + " \x1b");
}

// A session typed at the window, kept as its keys, plays back to the same
// frames in the window and headless; its GIF, made again headless from the
// keys, is the same file, frame for frame and delay for delay.
TEST_F(WindowTest, ATypedSessionPlaysBackToItsFramesInTheWindowAndHeadless) {
  const std::string folder = MakeTempFolder();
  const std::string keys = folder + "/typed.keys";
  Start({"ARMSIM_SCALE=1", "ARMSIM_RECORD=" + folder + "/typed.gif", "ARMSIM_RECORD_KEYS=" + keys}, "",
        ARMSIM_BINARY, folder + "/typed.gif");
  ASSERT_TRUE(TypeKeys(server_.display(), {"1", "Right", "Right", "2", "Left", "space", "3", "Up", "Right", "space",
                                           "Escape"}));
  ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();

  const RunResult gif = RunArmsim(
      {{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_PLAY", keys}, {"ARMSIM_RECORD", folder + "/played.gif"}}, "");
  ASSERT_EQ(gif.status, 0) << gif.errors;
  EXPECT_TRUE(ReadFile(folder + "/typed.gif") == ReadFile(folder + "/played.gif"));

  const RunResult headless =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_PLAY", keys}, {"ARMSIM_RECORD", folder + "/rec"}}, "");
  ASSERT_EQ(headless.status, 0) << headless.errors;
  // The window needs no focus for the keys of a file.
  armsim_ = std::make_unique<Armsim>(std::vector<std::string>{"ARMSIM_SCALE=1", "ARMSIM_PLAY=" + keys},
                                     server_.display());
  ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  const std::vector<std::string> frames = ReadLines(folder + "/rec/frames.tsv");
  // The start-up frame and one for each arrow and space.
  EXPECT_EQ(frames.size(), 8u);
  EXPECT_EQ(armsim_->Frames(), frames);

  // Each frame as the typed session's GIF shows it, as played headless and
  // as played in the window.
  GifRecording typed;
  std::string error;
  ASSERT_TRUE(ReadGif(folder + "/typed.gif", typed, error)) << error;
  ASSERT_EQ(typed.frames.size(), frames.size());
  for (size_t i = 1; i <= frames.size(); ++i) {
    PngImage played;
    ASSERT_TRUE(ReadPng(FramePath(folder, i), played, error)) << error;
    EXPECT_TRUE(played.pixels == typed.frames[i - 1].picture) << "frame " << i;
    EXPECT_EQ(PngDifference(FramePath(folder, i), armsim_->FramePath(i)), "") << "frame " << i;
  }
  fs::remove_all(folder);
}

// A session typed at the window and ended by closing it, or with Escape,
// played back with the keyboard to follow: the file's keys play, and the
// keys typed after them are taken where the session stood.
TEST_F(WindowTest, ARecordedSessionPlayedThenTheKeyboardHandsTheKeysOver) {
  struct HandOverCase {
    const char* name;
    bool closeTheWindow;  // else Escape
  };
  for (const HandOverCase c : {HandOverCase{"closing the window", true}, HandOverCase{"Escape", false}}) {
    SCOPED_TRACE(c.name);
    const std::string folder = MakeTempFolder();
    const std::string keys = folder + "/typed.keys";
    Start({"ARMSIM_SCALE=1", "ARMSIM_RECORD_KEYS=" + keys});
    ASSERT_TRUE(TypeKeys(server_.display(), {"1", "Right", "space"}));
    ASSERT_TRUE(armsim_->WaitForFrames(3)) << armsim_->Errors();
    if (c.closeTheWindow) {
      XClient client(server_.display());
      ASSERT_TRUE(client.connected());
      client.RequestClose(window_);
    } else {
      ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
    }
    ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();

    Start({"ARMSIM_SCALE=1", "ARMSIM_PLAY=" + keys, "ARMSIM_PLAY_SPEED=2", "ARMSIM_PLAY_THEN=keyboard",
           "ARMSIM_RECORD_KEYS=" + folder + "/more.keys"});
    // The file's last frame is shown: the keyboard has taken over.
    ASSERT_TRUE(armsim_->WaitForFrames(3)) << armsim_->Errors();
    ASSERT_TRUE(TypeKeys(server_.display(), {"Left", "Escape"}));
    ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
    const std::string whole = "1" + kRight + " " + kLeft + "\x1b";
    std::string codes;
    for (const std::string& line : ReadLines(folder + "/more.keys")) {
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
        codes += static_cast<char>(std::stoi(line.substr(line.find(' ') + 1)));
      }
    }
    EXPECT_EQ(codes, whole);
    ExpectTheFramesOf(whole);
    fs::remove_all(folder);
  }
}

// The window opens before the recordings begin: one refused then closes it,
// with its one line and the status of a bad setting.
TEST_F(WindowTest, ARecordingRefusedOnceTheWindowIsOpenEndsWithItsLine) {
  const std::string folder = MakeTempFolder();
  fs::create_directory(folder + "/rec");
  WriteFile(folder + "/rec/frames.tsv", "");
  armsim_ = std::make_unique<Armsim>(std::vector<std::string>{"ARMSIM_SCALE=1", "ARMSIM_RECORD=" + folder + "/rec"},
                                     server_.display());
  EXPECT_EQ(armsim_->Wait(), 2) << armsim_->Errors();
  const std::string errors = armsim_->Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("already holds a recording"), std::string::npos) << errors;
  fs::remove_all(folder);
}

// Every button of the mapping, the stick, and the buttons and axes that map
// to nothing, which draw nothing. The last press (Back, as Escape) ends the
// session; nothing of the gamepad may follow it, as the program is gone.
TEST_F(WindowTest, GamepadButtonsDrawTheFramesOfTheKeysTheyStandFor) {
  StartWithPads(
      "plug\n"
      "tap x\n tap dpright\n tap y\n tap dpright\n move leftx 30000\n move leftx 0\n tap dpleft\n tap a\n"
      "tap b\n tap dpleft\n tap leftshoulder\n tap dpright\n tap rightshoulder\n tap dpleft\n"
      "tap guide\n tap leftstick\n tap rightstick\n tap dpup\n tap dpdown\n tap misc1\n tap paddle1\n"
      "move rightx 30000\n move lefty 30000\n move leftx 10000\n"
      "press back\n");
  ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  EXPECT_EQ(armsim_->Errors(), "");
  // X 1, Y 2, B 3, the shoulders the joint before and after; A the clamp.
  ExpectTheFramesOf("1" + kRight + "2" + kRight + kRight + kLeft + " 3" + kLeft + "2" + kRight + "3" + kLeft + "\x1b");
}

// A gamepad plugged in, out and in again while armsim runs, and a joystick
// that no mapping makes a gamepad: each press of a mapped button is a key,
// and nothing else changes. Start ends the session.
TEST_F(WindowTest, GamepadsComeAndGoWhileItRuns) {
  StartWithPads(
      "plug\n tap a\n unplug\n"
      "plug-joystick\n tap b0\n tap b1\n tap b2\n tap b3\n tap b6\n tap b7\n unplug\n"
      "plug\n tap dpright\n press start\n");
  ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  EXPECT_EQ(armsim_->Errors(), "");
  ExpectTheFramesOf(" " + kRight + "\x1b");
}

// A key or a gamepad's turn held, until the window loses the focus to
// another window, or the turn is let go, or the gamepad unplugged: it
// repeats, and then repeats no more. How a repeat ends is PadTurns' (its
// unit test has every way); each case here shows that the window hands it
// the event that ends it. Each case runs on its own, beside the others.
enum class Held { kKey, kPad };
enum class End { kFocus, kScript };
struct HeldTurn {
  const char* name;
  Held held;
  std::string script;  // for a gamepad: what holds, then what ends once the test says GO
  End end;
  std::string turn;  // the codes of the turn held
};

void PrintTo(const HeldTurn& held, std::ostream* out) { *out << held.name; }

class WindowHeldTurnTest : public WindowTest, public testing::WithParamInterface<HeldTurn> {};

TEST_P(WindowHeldTurnTest, AHeldTurnStopsRepeatingWhenTheFocusMovesOrItIsLetGo) {
  const HeldTurn& c = GetParam();
  std::string script = c.script;
  const std::string go = MakeTempFolder() + "/go";
  if (const size_t at = script.find("GO"); at != std::string::npos) script.replace(at, 2, go);
  if (c.held == Held::kKey) {
    Start();
    ASSERT_EQ(RunTool(server_.display(), {"xdotool", "keydown", "Right"}).status, 0);
  } else {
    StartWithPads(script);
  }
  // The press and a few repeats.
  ASSERT_TRUE(armsim_->WaitForFrames(5)) << armsim_->Errors();
  XClient client(server_.display());
  ASSERT_TRUE(client.connected());
  if (c.end == End::kFocus) {
    const ::Window other = client.OpenOtherWindow();
    ASSERT_EQ(RunTool(server_.display(), {"xdotool", "windowfocus", "--sync", std::to_string(other)}).status, 0);
  } else {
    std::ofstream(go) << "";
  }
  // What was on its way when it ended is drawn; then nothing more, for
  // many times the repeat's 33 ms.
  std::this_thread::sleep_for(300ms);
  const size_t frames = armsim_->Frames().size();
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(armsim_->Frames().size(), frames);

  if (c.held == Held::kKey) {
    ASSERT_EQ(RunTool(server_.display(), {"xdotool", "keyup", "Right"}).status, 0);
  }
  ASSERT_EQ(RunTool(server_.display(), {"xdotool", "windowfocus", "--sync", std::to_string(window_)}).status, 0);
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  EXPECT_EQ(armsim_->Errors(), "");
  ASSERT_EQ(armsim_->Frames().size(), frames);
  std::string turns;
  for (size_t i = 1; i < frames; ++i) turns += c.turn;
  ExpectTheFramesOf(turns + "\x1b");
  fs::remove_all(fs::path(go).parent_path());
}

INSTANTIATE_TEST_SUITE_P(
    Held, WindowHeldTurnTest,
    testing::Values(
        HeldTurn{"AKeyTheFocusMoved", Held::kKey, "", End::kFocus, kRight},
        HeldTurn{"TheDPadTheFocusMoved", Held::kPad, "plug\n press dpright\n", End::kFocus, kRight},
        HeldTurn{"TheStickTheFocusMoved", Held::kPad, "plug\n move leftx 32767\n", End::kFocus, kRight},
        HeldTurn{"TheDPadLetGo", Held::kPad, "plug\n press dpright\n wait-for GO\n release dpright\n", End::kScript,
                 kRight},
        HeldTurn{"TheStickLetGo", Held::kPad, "plug\n move leftx -32768\n wait-for GO\n move leftx 0\n",
                 End::kScript, kLeft},
        HeldTurn{"TheGamepadUnplugged", Held::kPad, "plug\n press dpleft\n wait-for GO\n unplug\n", End::kScript,
                 kLeft}),
    [](const testing::TestParamInfo<HeldTurn>& info) { return std::string(info.param.name); });

TEST_F(WindowTest, AHeldKeyRepeats) {
  Start();
  ASSERT_EQ(RunTool(server_.display(), {"xdotool", "keydown", "Right", "sleep", "0.8", "keyup", "Right"}).status, 0);
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  ASSERT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  const size_t frames = armsim_->Frames().size();
  // The start-up frame, the press and at least one repeat.
  ASSERT_GE(frames, 3u);

  std::string rights;
  for (size_t i = 1; i < frames; ++i) rights += kRight;
  const std::string folder = MakeTempFolder();
  const RunResult headless =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", folder + "/rec"}}, rights + "\x1b");
  ASSERT_EQ(headless.status, 0) << headless.errors;
  ASSERT_EQ(ReadLines(folder + "/rec/frames.tsv").size(), frames);
  EXPECT_EQ(PngDifference(FramePath(folder, frames), armsim_->FramePath(frames)), "");
  fs::remove_all(folder);
}

TEST_F(WindowTest, ShowsThePageAsA4By3PictureOfTheChosenSize) {
  struct SizeCase {
    std::vector<std::string> settings;
    int width, height;
    std::string said;  // the line armsim writes
  };
  // By default the largest scale up to 2 that fits the 1280 x 1024 screen;
  // a scale asked for that does not fit, the largest that does.
  const std::vector<SizeCase> cases = {
      {{"ARMSIM_SCALE=1"}, 640, 480, ""},
      {{}, 1280, 960, ""},
      {{"ARMSIM_SCALE=16"},
       1280,
       960,
       "armsim: warning: ARMSIM_SCALE=16 (10240 x 7680) does not fit the desktop (1280 x 1024): the window opens at scale 2 "
       "(1280 x 960)\n"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.settings.empty() ? "default" : c.settings[0]);
    Start(c.settings);
    // A frame on page 1, so that the window shows what came after start-up.
    ASSERT_TRUE(TypeKeys(server_.display(), {"space"}));
    ASSERT_TRUE(armsim_->WaitForFrames(2));
    PngImage page;
    std::string error;
    ASSERT_TRUE(ReadPng(armsim_->FramePath(2), page, error)) << error;
    ExpectWindowShows(page, c.width, c.height);
    ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
    EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
    EXPECT_EQ(armsim_->Errors(), c.said);
  }
}

// Every pixel of the window, through the window surface and through a
// renderer (the one a user names, or the one used where the window's pixels
// are not its points): the recorded page, box-filtered to the frame within
// one unit per channel.
TEST_F(WindowTest, ShowsTheBoxFilteredPageWithinOneUnit) {
  struct SizeCase {
    std::vector<std::string> settings;
    int width, height;
  };
  const std::vector<SizeCase> cases = {{{"ARMSIM_SCALE=1"}, 640, 480},
                                       {{}, 1280, 960},
                                       {{"ARMSIM_SCALE=1", "SDL_RENDER_DRIVER=software"}, 640, 480},
                                       {{"SDL_RENDER_DRIVER=software"}, 1280, 960}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.settings.empty() ? "" : " " + c.settings.back()));
    Start(c.settings);
    ASSERT_TRUE(TypeKeys(server_.display(), {"Right", "space"}));
    ASSERT_TRUE(armsim_->WaitForFrames(3));
    PngImage page;
    std::string error;
    ASSERT_TRUE(ReadPng(armsim_->FramePath(3), page, error)) << error;
    ExpectWindowIsBoxFiltered(page, c.width, c.height, 1);
    ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
    EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
    EXPECT_EQ(armsim_->Errors(), "");
  }
}

// After a resize the frame is the largest 4:3 rectangle, centred, the rest
// black to the last pixel, the picture made again at the frame's size: one
// unit per channel where the frame's width is a whole multiple of 640, two
// where the columns are blended as well as the rows. (Below 640 x 350 a
// picture pixel can lie over three page pixels, of which the picture blends
// two: AResizedWindowKeepsThePictureLetterboxed covers such a size.)
TEST_F(WindowTest, AResizedWindowIsLetterboxedExactly) {
  Start();
  PngImage page;
  std::string error;
  ASSERT_TRUE(ReadPng(armsim_->FramePath(1), page, error)) << error;
  struct ResizeCase {
    int width, height;
    int tolerance;
  };
  // Each larger than the page both ways, and small enough that the window,
  // its corner where it was, stays on the screen to be read back whole.
  for (const ResizeCase& c : {ResizeCase{900, 480, 1}, ResizeCase{700, 740, 2}, ResizeCase{960, 700, 2}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ASSERT_EQ(RunTool(server_.display(), {"xdotool", "windowsize", "--sync", std::to_string(window_),
                                          std::to_string(c.width), std::to_string(c.height)})
                  .status,
              0);
    ExpectWindowIsBoxFiltered(page, c.width, c.height, c.tolerance);
  }
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
}

TEST_F(WindowTest, AResizedWindowKeepsThePictureLetterboxed) {
  Start();
  PngImage page;
  std::string error;
  ASSERT_TRUE(ReadPng(armsim_->FramePath(1), page, error)) << error;
  // Wider than 4:3, then taller; the window's corner stays where it was,
  // so both sizes stay on the screen and can be read back whole.
  for (const auto& [width, height] : {std::pair{900, 480}, std::pair{500, 700}}) {
    SCOPED_TRACE(width);
    ASSERT_EQ(RunTool(server_.display(), {"xdotool", "windowsize", "--sync", std::to_string(window_),
                                          std::to_string(width), std::to_string(height)})
                  .status,
              0);
    ExpectWindowShows(page, width, height);
  }
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
}

// A window manager on the server, as a desktop has one: Xvfb alone grants no
// full screen. Ended with the test.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display) : process_({"openbox"}, Options(display)) {
    // It runs once it names itself on the root window.
    const auto deadline = Clock::now() + kStartTimeout;
    while (process_.started() && Clock::now() < deadline) {
      const ToolResult check = RunTool(display, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
      if (check.status == 0 && check.output.find("window id") != std::string::npos) {
        running_ = true;
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
  }
  ~WindowManager() { process_.End(SIGTERM, 5s); }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool running() const { return running_; }

 private:
  static ProcessOptions Options(const std::string& display) {
    ProcessOptions options;
    options.environment = TestEnvironment({"DISPLAY=" + display});
    return options;
  }

  Process process_;
  bool running_ = false;
};

// Alt+Enter: the whole 1280 x 1024 screen, the picture made again at its size
// and letterboxed, then the window as it was; neither press reaches the
// program.
TEST_F(WindowTest, AltEnterTogglesFullScreenWithThePictureMadeAgain) {
  const WindowManager manager(server_.display());
  ASSERT_TRUE(manager.running()) << "openbox did not start";
  Start();
  PngImage page;
  std::string error;
  ASSERT_TRUE(ReadPng(armsim_->FramePath(1), page, error)) << error;
  ASSERT_TRUE(TypeKeys(server_.display(), {"alt+Return"}));
  ExpectWindowIsBoxFiltered(page, 1280, 1024, 1);
  ASSERT_TRUE(TypeKeys(server_.display(), {"alt+Return"}));
  ExpectWindowIsBoxFiltered(page, 640, 480, 1);
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  EXPECT_EQ(armsim_->Frames().size(), 1u);
}

// The screenshot keys: PrintScreen, and Ctrl+F5 for desktops that take
// PrintScreen for themselves.
const std::vector<std::string> kScreenshotKeys = {"Print", "ctrl+F5"};

// Xvfb alone grants no full screen: Alt+Enter, twice, leaves the window as it
// was, its picture whole at its size, says so once and reaches nothing else.
TEST_F(WindowTest, AltEnterWhereNoFullScreenIsGrantedLeavesTheWindowAsItWas) {
  Start();
  ASSERT_TRUE(TypeKeys(server_.display(), {"alt+Return", "alt+Return", "space"}));
  // Drawn after both presses.
  ASSERT_TRUE(armsim_->WaitForFrames(2));
  PngImage page;
  std::string error;
  ASSERT_TRUE(ReadPng(armsim_->FramePath(2), page, error)) << error;
  ExpectWindowIsBoxFiltered(page, 640, 480, 1);
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  EXPECT_EQ(armsim_->Errors(), "armsim: warning: cannot switch to full screen: no window manager here grants it\n");
  EXPECT_EQ(armsim_->Frames().size(), 2u);
}

// The title, within kFrameTimeout, as `expected` says it should read; what
// it read last.
std::string TitleOnceItIs(XClient& client, ::Window window, const std::function<bool(const std::string&)>& expected) {
  std::string title;
  Eventually([&] { return expected(title = client.Title(window)); }, kFrameTimeout);
  return title;
}

// The file is written, and the title says where for a few seconds: the
// folder with the home as ~.
TEST_F(WindowTest, PrintScreenAndCtrlF5WriteThePageOnViewAndReachNothingElse) {
  for (const std::string& key : kScreenshotKeys) {
    SCOPED_TRACE(key);
    const std::string folder = MakeTempFolder();
    const fs::path home = fs::path(folder).parent_path();
    Start({"ARMSIM_SCALE=1", "HOME=" + home.string()}, folder);
    XClient client(server_.display());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(TypeKeys(server_.display(), {"space"}));
    ASSERT_TRUE(armsim_->WaitForFrames(2));
    ASSERT_TRUE(TypeKeys(server_.display(), {key}));

    std::vector<std::string> shots;
    const auto deadline = Clock::now() + kFrameTimeout;
    while (shots.empty() && Clock::now() < deadline) {
      std::this_thread::sleep_for(50ms);
      for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (IsScreenshotName(file)) shots.push_back(file);
      }
    }
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(PngDifference(armsim_->FramePath(2), folder + "/" + shots[0]), "");
    const std::string said = "armsim: saved " + shots[0] + " in ~/" + fs::path(folder).filename().string();
    EXPECT_EQ(TitleOnceItIs(client, window_, [&](const std::string& title) { return title == said; }), said);

    ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
    ASSERT_EQ(armsim_->Wait(), 0);
    // The key gave the program no code: no frame came of it.
    EXPECT_EQ(armsim_->Frames().size(), 2u);
    EXPECT_EQ(armsim_->Errors(), "");
    fs::remove_all(folder);
  }
}

// Started where no file can be made (/proc, for any user): the title says
// so, and one line at the key that names the whole path; the session goes
// on, and it ends with status 1.
TEST_F(WindowTest, AScreenshotThatCannotBeWrittenIsSaidAndTheSessionEndsWithStatusOne) {
  for (const std::string& key : kScreenshotKeys) {
    SCOPED_TRACE(key);
    Start({"ARMSIM_SCALE=1"}, "/proc");
    XClient client(server_.display());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(TypeKeys(server_.display(), {key}));
    const std::string said = armsim_->WaitForErrors();
    EXPECT_EQ(said.rfind("armsim: cannot write the screenshot /proc/armsim-", 0), 0u) << said;
    const std::string reason = said.substr(std::min(said.size(), said.find(".png: ") + 6));
    const std::string title = "armsim: cannot save a screenshot in /proc: " + Trimmed(reason);
    EXPECT_EQ(TitleOnceItIs(client, window_, [&](const std::string& now) { return now == title; }), title);
    ASSERT_TRUE(TypeKeys(server_.display(), {"space"}));
    EXPECT_TRUE(armsim_->WaitForFrames(2));
    ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
    EXPECT_EQ(armsim_->Wait(), 1);
    const std::string errors = armsim_->Errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

// The title names the keys and the joint selected, in the program's words,
// and follows the joint as it is selected.
TEST_F(WindowTest, TheTitleNamesTheKeysAndTheSelectedJoint) {
  Start();
  XClient client(server_.display());
  ASSERT_TRUE(client.connected());
  const std::string keys = " \u00b7 1 2 3 select \u00b7 \u2190 \u2192 turn \u00b7 Space clamp \u00b7 Esc quit";
  for (const auto& [key, joint] : {std::pair{"", "3"}, std::pair{"1", "1"}, std::pair{"2", "2"}, std::pair{"3", "3"}}) {
    SCOPED_TRACE(joint);
    if (*key != '\0') {
      ASSERT_TRUE(TypeKeys(server_.display(), {key}));
    }
    const std::string expected = std::string("armsim: joint ") + joint + keys;
    std::string title;
    const auto deadline = Clock::now() + kFrameTimeout;
    while ((title = client.Title(window_)) != expected && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(title, expected);
  }
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  // Selecting a joint draws nothing.
  EXPECT_EQ(armsim_->Frames().size(), 1u);
}

// The seconds of the day of a time of day written HH:MM:SS; -1 for none.
int SecondsOfTheDay(const std::string& text) {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end) != 3) return -1;
  return hours * 3600 + minutes * 60 + seconds;
}

// While a session file plays, the title says so, and until when no key is
// taken: the time of its last key, on the user's clock. At the end of the
// file the keyboard takes over and the title names the keys again.
TEST_F(WindowTest, WhileASessionPlaysTheTitleSaysUntilWhenNoKeyIsTaken) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/play.keys", "armsim-session 1\n0 49\n2000 50\nend\n");
  const auto started = std::chrono::system_clock::now();
  Start({"ARMSIM_SCALE=1", "TZ=UTC", "ARMSIM_PLAY=" + folder + "/play.keys", "ARMSIM_PLAY_THEN=keyboard"});
  XClient client(server_.display());
  ASSERT_TRUE(client.connected());
  const std::string playing = "armsim: joint 1 \u00b7 playing a session \u00b7 keys taken from ";
  std::string title;
  EXPECT_TRUE(Eventually([&] { return (title = client.Title(window_)).rfind(playing, 0) == 0; }, kFrameTimeout))
      << title;
  // The first frame came after `started`, the last key 2 s after it.
  const long from = std::chrono::duration_cast<std::chrono::seconds>(started.time_since_epoch()).count() + 2;
  const int until = SecondsOfTheDay(title.substr(std::min(title.size(), playing.size()), 8));
  ASSERT_GE(until, 0) << title;
  const long ahead = ((until - from % 86400) % 86400 + 86400) % 86400;
  EXPECT_LE(ahead, 5) << title;
  EXPECT_EQ(title.substr(std::min(title.size(), playing.size() + 8)), " \u00b7 Esc quit");

  const std::string keys = " \u00b7 1 2 3 select \u00b7 \u2190 \u2192 turn \u00b7 Space clamp \u00b7 Esc quit";
  EXPECT_TRUE(Eventually([&] { return (title = client.Title(window_)) == "armsim: joint 2" + keys; }, kFrameTimeout))
      << title;
  ASSERT_TRUE(TypeKeys(server_.display(), {"3"}));
  EXPECT_TRUE(Eventually([&] { return (title = client.Title(window_)) == "armsim: joint 3" + keys; }, kFrameTimeout))
      << title;
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  fs::remove_all(folder);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
  Start();
  XClient client(server_.display());
  ASSERT_TRUE(client.connected());
  client.RequestClose(window_);
  EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
  EXPECT_EQ(armsim_->Errors(), "");
  EXPECT_EQ(armsim_->Frames().size(), 1u);
}

// Asleep while no key comes: at most one wake-up a second, and almost no
// time on a processor.
TEST_F(WindowTest, IdleUsesUnderTwoPercentOfACore) {
  Start();
  const ProcessorUse idle = ProcessorUseOver(armsim_->pid(), kIdleSpan);
  ASSERT_TRUE(idle.read);
  RecordProperty("idle_cpu_percent", std::to_string(100.0 * idle.time / kIdleSpan));
  EXPECT_LT(idle.time, kIdleSpan / 50);
  EXPECT_LE(idle.runs, 1) << "wake-ups in " << kIdleSpan.count() << " ms";
  // Still there and answering.
  ASSERT_TRUE(TypeKeys(server_.display(), {"Escape"}));
  EXPECT_EQ(armsim_->Wait(), 0) << armsim_->Errors();
}

// The window opened here, in this process: a wait for a key that no one
// types ends when the wait says, neither before nor long after.
TEST_F(WindowTest, AWaitForAKeyEndsWhenTheWaitSays) {
  ASSERT_EQ(setenv("DISPLAY", server_.display().c_str(), 1), 0);
  std::string error;
  std::unique_ptr<platform::Screen> window = platform::OpenWindow(1, error);
  ASSERT_NE(window, nullptr) << error;
  for (const auto wait : {10ms, 300ms, 1000ms}) {
    SCOPED_TRACE(wait.count());
    const Clock::time_point until = Clock::now() + wait;
    window->Pump(platform::Wait{.forKey = true, .until = until});
    const Clock::time_point back = Clock::now();
    EXPECT_GE(back, until);
    // Leeway for a machine that is busy with other tests.
    EXPECT_LT(back, until + 200ms);
  }
  window.reset();
  unsetenv("DISPLAY");
}

TEST(Window, LosingTheXServerEndsTheProgramAtOnceWithOneLine) {
  struct LossCase {
    const char* name;
    int signal;   // what ends the server
    bool typing;  // keys are coming in and frames being drawn when it ends
  };
  const std::vector<LossCase> cases = {
      {"killed while idle", SIGKILL, false},
      {"shut down while idle", SIGTERM, false},
      {"killed while typing", SIGKILL, true},
      {"shut down while typing", SIGTERM, true},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Armsim armsim({"ARMSIM_SCALE=1"}, server.display());
    ASSERT_GT(armsim.pid(), 0);
    ASSERT_NE(FindAndFocusWindow(server.display()), 0u) << armsim.Errors();
    ASSERT_TRUE(armsim.WaitForFrames(1)) << armsim.Errors();

    std::optional<Process> typist;
    if (c.typing) {
      // More Rights than can be typed before the server goes: each is a
      // frame, so the window is busy drawing when it does.
      std::vector<std::string> argv = {"xdotool", "key", "--delay", "5"};
      argv.insert(argv.end(), 400, "Right");
      ProcessOptions options;
      options.environment = TestEnvironment({"DISPLAY=" + server.display()});
      typist.emplace(argv, options);
      ASSERT_TRUE(typist->started()) << typist->failure();
      ASSERT_TRUE(armsim.WaitForFrames(10)) << armsim.Errors();
    }

    server.Kill(c.signal);
    const Ending ending = armsim.WaitForEnding(1s);
    if (typist) typist->Wait(kToolTimeout);

    EXPECT_EQ(Describe(ending), "exited with status 1");
    const std::string errors = armsim.Errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("armsim: lost the display", 0), 0u) << errors;
  }
}

// One line, which names the display that could not be opened in its first
// words, SDL's own words after them.
TEST(Window, WithoutADisplayItSaysSoInOneLineAndExitsOne) {
  struct NoDisplayCase {
    std::string display;  // DISPLAY, where not empty
    std::vector<std::string> settings;
    std::string start;  // how the line begins
  };
  const NoDisplayCase cases[] = {
      {"", {}, "armsim: no display is named in DISPLAY or WAYLAND_DISPLAY, and standard input"},
      {":65000", {}, "armsim: cannot open a window on the display :65000 (SDL: "},
      {":65000", {"ARMSIM_VIDEO=window"}, "armsim: cannot open a window on the display :65000 (SDL: "},
      {":65000", {"ARMSIM_VIDEO=window", "WAYLAND_DISPLAY=wayland-65000"},
       "armsim: cannot open a window on the display :65000 or the Wayland display wayland-65000 (SDL: "},
      {"", {"ARMSIM_VIDEO=window"},
       "armsim: cannot open a window: no display is named in DISPLAY or WAYLAND_DISPLAY (SDL: "},
  };
  for (const NoDisplayCase& c : cases) {
    SCOPED_TRACE(c.display + (c.settings.empty() ? "" : " " + c.settings.back()));
    Armsim armsim(c.settings, c.display);
    ASSERT_GT(armsim.pid(), 0);
    EXPECT_EQ(armsim.Wait(), 1);
    const std::string errors = armsim.Errors();
    EXPECT_EQ(errors.rfind(c.start, 0), 0u) << errors;
    EXPECT_NE(errors.find("ARMSIM_VIDEO=headless"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(armsim.Frames().empty());
  }
}

}  // namespace
