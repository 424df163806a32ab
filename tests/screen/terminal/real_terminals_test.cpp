// The terminal screen in real terminals: xterm as a VT340 (sixel), kitty
// (its own images) and mlterm (sixel), each in an X server of its own
// (Xvfb), typed at with xdotool, its window's pixels read back with
// ImageMagick's import. A terminal runs a small script that prints three
// lines, waits for the word to start, runs armsim and notes its exit status.
//
// Every wait is bounded: a test that goes wrong fails, it does not hang.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"
#include "tests/support/run_command.h"
#include "tests/support/waiting.h"
#include "tests/support/xserver.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kToolTimeout = 15s;
constexpr auto kStartTimeout = 15s;
constexpr auto kScreenTimeout = 5s;

// Sixel has colour registers in percent: 33 % of 255 may come out as 84.
constexpr int kSixelTolerance = 2;

// ---------------------------------------------------------------------------
// A screenshot

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[3 * static_cast<size_t>(y * width + x)];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

// A binary PPM (P6) of 8-bit samples, as import writes it.
bool ReadPpm(const std::string& path, Image& image) {
  const std::string bytes = ReadFile(path);
  int width = 0;
  int height = 0;
  int most = 0;
  int header = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &most, &header) != 3 || most != 255) return false;
  const size_t size = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
  if (bytes.size() < static_cast<size_t>(header) + 1 + size) return false;
  image.width = width;
  image.height = height;
  image.rgb.assign(bytes.begin() + header + 1, bytes.begin() + header + 1 + static_cast<long>(size));
  return true;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (const int shift : {16, 8, 0}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

// Where the pixels of one colour lie, and how many there are.
struct Region {
  int left = -1, top = -1, right = -1, bottom = -1;  // both included; -1: none
  long count = 0;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Region Find(const Image& image, uint32_t colour, int tolerance) {
  Region region;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!Near(image.At(x, y), colour, tolerance)) continue;
      if (region.count++ == 0) {
        region.left = region.right = x;
        region.top = y;
      }
      region.left = std::min(region.left, x);
      region.right = std::max(region.right, x);
      region.bottom = y;
    }
  }
  return region;
}

std::string Describe(const Region& region) {
  return std::to_string(region.count) + " pixels in " + std::to_string(region.width()) + " x " +
         std::to_string(region.height()) + " at " + std::to_string(region.left) + ", " + std::to_string(region.top);
}

// Where the page shows in the screenshot, found by its light blue (colour 9,
// the work area and the panel): page pixel (x, y) covers screen pixels from
// left + x * scaleX, top + y * scaleY.
struct Placement {
  double left = 0, top = 0, scaleX = 0, scaleY = 0;
};

// Whether the screenshot shows the page as recorded, at 4:3 and `leastWidth`
// pixels wide at least: every page pixel whose neighbours all have its colour
// shown in that colour where it lies, within `tolerance` a channel.
Placement ExpectThePage(const Image& image, const std::string& recorded, int tolerance, int leastWidth) {
  Placement placement;
  PngImage page;
  std::string error;
  EXPECT_TRUE(ReadPng(recorded, page, error)) << error;
  if (page.pixels.empty()) return placement;
  constexpr uint8_t kLightBlueIndex = 9;
  Region inPage;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.At(x, y) != kLightBlueIndex) continue;
      if (inPage.count++ == 0) inPage = {x, y, x, y, 1};
      inPage.left = std::min(inPage.left, x);
      inPage.right = std::max(inPage.right, x);
      inPage.bottom = y;
    }
  }
  const Region shown = Find(image, page.palette[kLightBlueIndex], tolerance);
  EXPECT_GT(shown.count, 0) << "no light blue at all";
  if (shown.count == 0) return placement;
  placement.scaleX = static_cast<double>(shown.width()) / inPage.width();
  placement.scaleY = static_cast<double>(shown.height()) / inPage.height();
  placement.left = shown.left - inPage.left * placement.scaleX;
  placement.top = shown.top - inPage.top * placement.scaleY;
  EXPECT_GE(placement.scaleX * page.width, leastWidth) << Describe(shown);
  // 4:3 from 640 x 350: a page pixel 0.729 times as wide as it is high.
  EXPECT_NEAR(placement.scaleX / placement.scaleY, 4.0 / 3.0 * 350 / 640, 0.02) << Describe(shown);
  int checked = 0;
  int wrong = 0;
  for (int y = 1; y + 1 < page.height; y += 3) {
    for (int x = 1; x + 1 < page.width; x += 3) {
      const uint8_t colour = page.At(x, y);
      bool flat = true;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) flat = flat && page.At(x + dx, y + dy) == colour;
      }
      if (!flat) continue;
      const int sx = static_cast<int>(placement.left + (x + 0.5) * placement.scaleX);
      const int sy = static_cast<int>(placement.top + (y + 0.5) * placement.scaleY);
      ++checked;
      if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height ||
          !Near(image.At(sx, sy), page.palette[colour], tolerance)) {
        ++wrong;
      }
    }
  }
  EXPECT_GT(checked, 10000);
  EXPECT_EQ(wrong, 0) << "of " << checked << " page pixels";
  return placement;
}

// ---------------------------------------------------------------------------
// Programs started here

// This process's environment without what chooses a screen or describes a
// terminal: the terminal started here sets its own.
std::vector<std::string> CleanEnvironment(const std::string& display) {
  return TestEnvironment(display.empty() ? std::vector<std::string>{} : std::vector<std::string>{"DISPLAY=" + display},
                         {"TMUX", "TERM=", "COLORTERM=", "TERM_PROGRAM", "KITTY_", "VTE_VERSION=", "WT_SESSION=",
                          "WINDOWID="});
}

CommandResult RunTool(const std::string& display, const std::vector<std::string>& argv) {
  CommandOptions options;
  options.environment = CleanEnvironment(display);
  options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kToolTimeout);
  return RunCommand(argv, options);
}

// A terminal program and how it is told to run a script.
struct TerminalProgram {
  const char* name;
  const char* windowClass;
  std::function<std::string(const std::string& script)> command;
};

// xterm as a VT340 with a 10-point font: 100 x 35 cells of 7 x 15 pixels.
const TerminalProgram kXterm = {"xterm", "XTerm", [](const std::string& script) {
                                  return "xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 10 -geometry 100x35+0+0 -e sh '" +
                                         script + "'";
                                }};

// armsim in a terminal window on a server of its own.
class InTerminal {
 public:
  InTerminal(const TerminalProgram& program, std::vector<std::string> settings = {},
             std::function<std::string(const std::string&)> command = nullptr)
      : folder_(MakeTempFolder()) {
    if (server_.display().empty()) return;
    std::string script = "cd '" + folder_ + "'\nprintf 'line one\\nline two\\nline three\\n'\n";
    script += "while [ ! -e go ]; do sleep 0.05; done\n";
    settings.insert(settings.begin(), {"ARMSIM_VIDEO=terminal", "ARMSIM_RECORD=rec"});
    for (const std::string& setting : settings) script += "export '" + setting + "'\n";
    // Then it waits for its terminal to go, which ends the read.
    script += "'" + std::string(ARMSIM_BINARY) + "' 2>errors.txt\necho $? > status.txt\nexec cat > /dev/null\n";
    WriteFile(folder_ + "/run.sh", script);
    ProcessOptions options;
    options.environment = CleanEnvironment(display());
    options.output = ProcessOptions::Output::kKept;
    options.errors = ProcessOptions::Output::kWithOutput;
    terminal_ = std::make_unique<Process>(
        std::vector<std::string>{"sh", "-c", "exec " + (command ? command : program.command)(folder_ + "/run.sh")},
        options);
    const CommandResult found =
        RunTool(display(), {"xdotool", "search", "--sync", "--onlyvisible", "--class", program.windowClass});
    window_ = found.status == 0 ? Trimmed(found.output.substr(0, found.output.find('\n'))) : "";
  }

  ~InTerminal() {
    if (terminal_ != nullptr) terminal_->End(SIGTERM, 5s);
    fs::remove_all(folder_);
  }

  InTerminal(const InTerminal&) = delete;
  InTerminal& operator=(const InTerminal&) = delete;

  const std::string& display() const { return server_.display(); }
  bool started() const { return !window_.empty(); }
  std::string FirstFrame() const { return folder_ + "/rec/frame-000001.png"; }
  std::string Errors() const { return ReadFile(folder_ + "/errors.txt"); }
  // What the terminal program said.
  std::string Log() const { return terminal_ != nullptr ? terminal_->Output() : ""; }

  // Runs armsim, and waits for its first frame.
  bool Go() {
    WriteFile(folder_ + "/go", "");
    return Eventually([&] { return !ReadLines(folder_ + "/rec/frames.tsv").empty(); }, kStartTimeout);
  }

  bool Key(const std::string& key) const {
    return RunTool(display(), {"xdotool", "windowfocus", "--sync", window_, "key", key}).status == 0;
  }

  bool Resize(int width, int height) const {
    return RunTool(display(), {"xdotool", "windowsize", "--sync", window_, std::to_string(width),
                               std::to_string(height)})
               .status == 0;
  }

  // The window's pixels now.
  Image Screenshot() const {
    Image image;
    const std::string path = folder_ + "/screenshot.ppm";
    fs::remove(path);
    if (RunTool(display(), {"import", "-window", window_, "-depth", "8", path}).status == 0) ReadPpm(path, image);
    return image;
  }

  // The picture once it has settled: the same twice, 200 ms apart.
  Image SettledScreenshot() const {
    Image last = Screenshot();
    Eventually(
        [&] {
          std::this_thread::sleep_for(200ms);
          Image now = Screenshot();
          const bool same = now.rgb == last.rgb;
          last = std::move(now);
          return same;
        },
        kScreenTimeout);
    return last;
  }

  // armsim's exit status; -1 where it has not ended.
  int Status() const {
    std::string status;
    Eventually([&] { return !(status = Trimmed(ReadFile(folder_ + "/status.txt"))).empty(); }, kScreenTimeout);
    return status.empty() ? -1 : std::stoi(status);
  }

 private:
  std::string folder_;
  XServer server_;
  std::unique_ptr<Process> terminal_;
  std::string window_;
};

// ---------------------------------------------------------------------------
// The tests

struct PictureCase {
  TerminalProgram program;
  int tolerance;  // how far from the page's colours the terminal may show them
};

void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.program.name; }

class RealTerminal : public testing::TestWithParam<PictureCase> {};

// With nothing set: the best images each terminal has, found from its
// description or, for xterm, from its answer; the picture whole, and the
// terminal left as it was.
TEST_P(RealTerminal, ShowsThePictureAsItsOwnImages) {
  const PictureCase& c = GetParam();
  InTerminal terminal(c.program);
  ASSERT_TRUE(terminal.started()) << terminal.Log();
  ASSERT_TRUE(terminal.Go()) << terminal.Errors() << terminal.Log();
  ExpectThePage(terminal.SettledScreenshot(), terminal.FirstFrame(), c.tolerance, 600);
  ASSERT_TRUE(terminal.Key("Escape"));
  EXPECT_EQ(terminal.Status(), 0) << terminal.Errors();
  EXPECT_EQ(terminal.Errors(), "");
  // kitty says so where a synchronized update ends that never began.
  EXPECT_EQ(terminal.Log().find("Pending mode"), std::string::npos) << terminal.Log();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, RealTerminal,
    testing::Values(PictureCase{kXterm, kSixelTolerance},
                    PictureCase{{"kitty", "kitty",
                                 [](const std::string& script) {
                                   return "kitty --config NONE -o initial_window_width=800 -o initial_window_height=600 "
                                          "sh '" + script + "'";
                                 }},
                                0},
                    PictureCase{{"mlterm", "mlterm",
                                 [](const std::string& script) { return "mlterm -g 100x35+0+0 -e sh '" + script + "'"; }},
                                kSixelTolerance}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.program.name); });

// xterm draws no sixel image larger than it says (1000 x 1000 pixels by
// default): with a 12-point font at 120 x 40 a picture as tall as the
// terminal would be 1044 pixels wide, and nothing of it would show. Sixel
// asked for, so that this is all that is tested.
TEST(RealXterm, FitsThePictureWithinTheLargestImageItDraws) {
  InTerminal terminal(kXterm, {"ARMSIM_TERMINAL=sixel"}, [](const std::string& script) {
    return "xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 12 -geometry 120x40+0+0 -e sh '" + script + "'";
  });
  ASSERT_TRUE(terminal.started()) << terminal.Log();
  ASSERT_TRUE(terminal.Go()) << terminal.Errors();
  const Image image = terminal.SettledScreenshot();
  ASSERT_GT(image.width, 1000) << "a window wider than the largest image";
  const Placement placement = ExpectThePage(image, terminal.FirstFrame(), kSixelTolerance, 900);
  EXPECT_LE(placement.scaleX * 640, 1000);
  ASSERT_TRUE(terminal.Key("Escape"));
  EXPECT_EQ(terminal.Status(), 0) << terminal.Errors();
}

// Resized smaller while armsim runs and back, xterm keeps the cursor's row
// in view on the main screen too: the lines printed before armsim are where
// they were once it has left.
TEST(RealXterm, TheMainScreenSurvivesAResize) {
  InTerminal terminal(kXterm);
  ASSERT_TRUE(terminal.started()) << terminal.Log();
  // The three lines, as the main screen shows them before armsim: the top
  // left 15 cells of 7 x 15 pixels, and 4 rows.
  ASSERT_TRUE(Eventually([&] { return Find(terminal.Screenshot(), 0x000000, 0).count > 100; }, kScreenTimeout));
  const Image before = terminal.SettledScreenshot();
  ASSERT_TRUE(terminal.Go()) << terminal.Errors();
  ASSERT_TRUE(terminal.Resize(400, 300));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(terminal.Resize(before.width, before.height));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(terminal.Key("Escape"));
  ASSERT_EQ(terminal.Status(), 0) << terminal.Errors();
  const Image after = terminal.SettledScreenshot();
  ASSERT_EQ(after.width, before.width);
  ASSERT_EQ(after.height, before.height);
  int differ = 0;
  for (int y = 0; y < 4 * 15; ++y) {
    for (int x = 0; x < 15 * 7; ++x) differ += after.At(x, y) != before.At(x, y);
  }
  EXPECT_EQ(differ, 0) << "pixels of the lines before armsim that changed";
}

}  // namespace
