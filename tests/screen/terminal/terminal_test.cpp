// The terminal screen, end to end: the built armsim in a pane of a tmux
// server of its own (its socket in a fresh folder, so that tests run side by
// side and never meet a user's tmux), typed at with send-keys, its screen
// read back with capture-pane and its mode with display-message.
//
// A pane runs a small script that notes the terminal's settings (stty -g)
// before and after armsim, and armsim's exit status. Every wait is bounded:
// a test that goes wrong fails, it does not hang.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/screen/terminal/terminal_picture.h"
#include "tests/support/processes.h"
#include "tests/support/processor_use.h"
#include "tests/support/run_armsim.h"
#include "tests/support/run_command.h"
#include "tests/support/shape.h"
#include "tests/support/waiting.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kToolTimeout = 15s;
constexpr auto kStartTimeout = 15s;
constexpr auto kEndTimeout = 10s;
constexpr auto kScreenTimeout = 5s;

// ---------------------------------------------------------------------------
// Processes

// This process's environment without what chooses a screen or describes a
// terminal, so that each test says exactly what armsim runs with.
std::vector<std::string> CleanEnvironment() {
  return TestEnvironment({"TERM=xterm-256color"}, {"TMUX", "TERM=", "COLORTERM=", "TERM_PROGRAM", "KITTY_",
                                                   "VTE_VERSION=", "WT_SESSION="});
}

using ToolResult = CommandResult;

// Runs a program to its end, at most `timeout`, in the clean environment,
// with `input` on its standard input.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& input = "",
                   Clock::duration timeout = kToolTimeout) {
  CommandOptions options;
  options.environment = CleanEnvironment();
  options.input = input;
  options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(timeout);
  return RunCommand(argv, options);
}

// ---------------------------------------------------------------------------
// A pane's screen as capture-pane -e prints it

// A colour as the terminal has it: the default, an index of the 256, or
// RGB.
struct Colour {
  enum Kind { kDefault, kIndexed, kRgb } kind = kDefault;
  uint32_t value = 0;
  bool operator==(const Colour&) const = default;
};

struct Cell {
  std::string character;  // UTF-8
  Colour foreground;
  Colour background;
};

using Screen = std::vector<std::vector<Cell>>;

// The cells of each line, colours applied as the SGR sequences set them.
// tmux writes only what changes from one cell to the next, from the end of a
// line to the start of the next one too.
Screen ParseCapture(const std::string& text) {
  Screen screen;
  Colour foreground;
  Colour background;
  bool reverse = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    std::vector<Cell> cells;
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        const size_t final = line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
        if (final == std::string::npos) break;
        if (line[final] == 'm') {
          std::vector<int> values;
          std::string number;
          for (size_t j = i + 2; j <= final; ++j) {
            if (line[j] == ';' || j == final) {
              values.push_back(number.empty() ? 0 : std::stoi(number));
              number.clear();
            } else {
              number += line[j];
            }
          }
          for (size_t k = 0; k < values.size(); ++k) {
            const int v = values[k];
            Colour* target = nullptr;
            if (v == 0) {
              foreground = background = Colour{};
              reverse = false;
            } else if (v == 7) {
              reverse = true;
            } else if (v == 27) {
              reverse = false;
            } else if (v == 39) {
              foreground = Colour{};
            } else if (v == 49) {
              background = Colour{};
            } else if (v >= 30 && v <= 37) {
              foreground = {Colour::kIndexed, static_cast<uint32_t>(v - 30)};
            } else if (v >= 90 && v <= 97) {
              foreground = {Colour::kIndexed, static_cast<uint32_t>(v - 90 + 8)};
            } else if (v >= 40 && v <= 47) {
              background = {Colour::kIndexed, static_cast<uint32_t>(v - 40)};
            } else if (v >= 100 && v <= 107) {
              background = {Colour::kIndexed, static_cast<uint32_t>(v - 100 + 8)};
            } else if (v == 38 || v == 48) {
              target = v == 38 ? &foreground : &background;
            }
            if (target != nullptr && k + 2 < values.size() && values[k + 1] == 5) {
              *target = {Colour::kIndexed, static_cast<uint32_t>(values[k + 2])};
              k += 2;
            } else if (target != nullptr && k + 4 < values.size() && values[k + 1] == 2) {
              *target = {Colour::kRgb, static_cast<uint32_t>(values[k + 2] << 16 | values[k + 3] << 8 | values[k + 4])};
              k += 4;
            }
          }
        }
        i = final + 1;
        continue;
      }
      // One character, however many bytes of UTF-8.
      size_t length = 1;
      const auto lead = static_cast<unsigned char>(line[i]);
      if (lead >= 0xF0) length = 4;
      else if (lead >= 0xE0) length = 3;
      else if (lead >= 0xC0) length = 2;
      Cell cell = {line.substr(i, length), reverse ? background : foreground, reverse ? foreground : background};
      cells.push_back(cell);
      i += length;
    }
    screen.push_back(cells);
  }
  return screen;
}

// The colour a cell shows all over: the background of a space, the
// foreground of a full block; nothing for the others, which show two.
bool SolidColour(const Cell& cell, Colour& colour) {
  if (cell.character == " ") {
    colour = cell.background;
    return true;
  }
  if (cell.character == "\u2588") {
    colour = cell.foreground;
    return true;
  }
  return false;
}

// Whether a cell is part of a picture: coloured, or a block symbol. The
// words under the picture are neither.
bool Drawn(const Cell& cell) {
  return cell.background.kind != Colour::kDefault || cell.character.rfind("\xe2\x96", 0) == 0;
}

struct Bounds {
  int left = -1, top = -1, right = -1, bottom = -1;  // cells, both included; -1: none
  bool operator==(const Bounds&) const = default;
};

Bounds DrawnBounds(const Screen& screen) {
  Bounds bounds;
  for (int row = 0; row < static_cast<int>(screen.size()); ++row) {
    for (int column = 0; column < static_cast<int>(screen[static_cast<size_t>(row)].size()); ++column) {
      if (!Drawn(screen[static_cast<size_t>(row)][static_cast<size_t>(column)])) continue;
      if (bounds.left < 0 || column < bounds.left) bounds.left = column;
      if (bounds.top < 0) bounds.top = row;
      bounds.right = std::max(bounds.right, column);
      bounds.bottom = row;
    }
  }
  return bounds;
}

Bounds Expected(const platform::PictureCells& cells) {
  return {cells.column, cells.row, cells.column + cells.columns - 1, cells.row + cells.rows - 1};
}

std::string Describe(const Bounds& bounds) {
  return "columns " + std::to_string(bounds.left) + "-" + std::to_string(bounds.right) + ", rows " +
         std::to_string(bounds.top) + "-" + std::to_string(bounds.bottom);
}

// ---------------------------------------------------------------------------
// armsim in a pane

struct PaneOptions {
  int columns = 80;
  int rows = 25;
  std::vector<std::string> settings;  // NAME=VALUE for armsim
  // Standard input or output taken from the second window's terminal
  // instead of the pane's own.
  bool inputFromOther = false;
  bool outputToOther = false;
  bool ignoreHangUp = false;  // the script outlives its terminal
  // The script typed into an interactive shell with job control, as a user
  // starts armsim, rather than run as the pane's own program (whose process
  // group no signal can stop).
  bool fromAShell = false;
};

class ArmsimInTmux {
 public:
  explicit ArmsimInTmux(const PaneOptions& options) : folder_(MakeTempFolder()), options_(options) {
    socket_ = folder_ + "/tmux.socket";
    std::string script = "#!/bin/sh\ncd '" + folder_ + "'\n";
    if (options.ignoreHangUp) script += "trap '' HUP\n";
    if (options.inputFromOther || options.outputToOther) {
      // The second window names its terminal once it is there.
      script += "while [ ! -s other-tty.txt ]; do sleep 0.05; done\nother=$(cat other-tty.txt)\n";
    }
    script += "stty -g > before.txt\n";
    for (const std::string& setting : options.settings) script += "export '" + setting + "'\n";
    script += "'" + std::string(ARMSIM_BINARY) + "' <" + (options.inputFromOther ? "\"$other\"" : "/dev/tty") +
              " >" + (options.outputToOther ? "\"$other\"" : "/dev/tty") + " 2>errors.txt &\n";
    // Then it waits for its terminal to go, which ends the read, even where
    // it ignores hang-ups.
    script += "echo $! > pid.txt\nwait $!\necho $? > status.txt\nstty -g > after.txt\nprintf 'after\\n'\n"
              "exec cat > /dev/null\n";
    WriteFile(folder_ + "/run.sh", script);
    const std::string run = "sh " + folder_ + "/run.sh";
    // The server in the foreground, a child of the test's that ends with it.
    ProcessOptions server;
    server.environment = CleanEnvironment();
    const std::vector<std::string> foreground = {"tmux", "-S", socket_, "-f", "/dev/null", "-D"};
    server_ = std::make_unique<Process>(foreground, server);
    started_ = server_->started() && Eventually([&] { return fs::exists(socket_); }, kStartTimeout) &&
               Tmux({"-f", "/dev/null", "new-session", "-d", "-s", "armsim", "-x", std::to_string(options.columns),
                     "-y", std::to_string(options.rows), options.fromAShell ? "env ENV= PS1='$ ' sh -i" : run})
                       .status == 0;
    if (started_ && options.fromAShell) started_ = SendKeys({run, "Enter"});
    if (started_ && (options.inputFromOther || options.outputToOther)) {
      // It notes its process, which a test that closes the window but not
      // the process (hang-ups ignored) leaves for the destructor to end.
      started_ = Tmux({"new-window", "-d", "-t", "armsim", "-n", "other",
                       "echo $$ > " + folder_ + "/other.pid && tty > " + folder_ + "/other-tty.txt.new && mv " +
                           folder_ + "/other-tty.txt.new " + folder_ + "/other-tty.txt && exec sleep 600"})
                     .status == 0;
    }
  }

  ~ArmsimInTmux() {
    Tmux({"kill-server"});
    server_->End(SIGKILL, kEndTimeout);
    const std::string pid = Trimmed(ReadFile(folder_ + "/pid.txt"));
    if (!pid.empty() && Trimmed(ReadFile(folder_ + "/status.txt")).empty()) kill(std::stoi(pid), SIGKILL);
    const std::string other = Trimmed(ReadFile(folder_ + "/other.pid"));
    if (!other.empty()) kill(std::stoi(other), SIGKILL);
    fs::remove_all(folder_);
  }

  ArmsimInTmux(const ArmsimInTmux&) = delete;
  ArmsimInTmux& operator=(const ArmsimInTmux&) = delete;

  ToolResult Tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"tmux", "-S", socket_});
    return RunTool(arguments);
  }

  bool started() const { return started_; }
  const std::string& folder() const { return folder_; }
  std::vector<std::string> Frames() const { return ReadLines(folder_ + "/rec/frames.tsv"); }
  std::string Errors() const { return ReadFile(folder_ + "/errors.txt"); }

  // Whether armsim has drawn its first frame: recorded, or, without a
  // recording, the picture on the pane.
  bool WaitForStart() const {
    const bool recording = std::any_of(options_.settings.begin(), options_.settings.end(),
                                       [](const std::string& s) { return s.rfind("ARMSIM_RECORD=", 0) == 0; });
    return Eventually(
        [&] {
          if (!Trimmed(ReadFile(folder_ + "/status.txt")).empty()) return true;
          if (recording) return !Frames().empty();
          return DrawnBounds(Capture(options_.outputToOther ? "armsim:other" : "armsim:0")).left >= 0;
        },
        kStartTimeout);
  }

  pid_t Pid() const {
    const std::string pid = Trimmed(ReadFile(folder_ + "/pid.txt"));
    return pid.empty() ? -1 : std::stoi(pid);
  }

  bool SendKeys(const std::vector<std::string>& keys) const {
    std::vector<std::string> arguments = {"send-keys", "-t", "armsim:0"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return Tmux(arguments).status == 0;
  }

  // armsim's exit status; -1 where it has not ended within kEndTimeout.
  int WaitForStatus() const {
    std::string status;
    Eventually([&] { return !(status = Trimmed(ReadFile(folder_ + "/status.txt"))).empty(); }, kEndTimeout);
    return status.empty() ? -1 : std::stoi(status);
  }

  // The terminal settings before armsim and after it, as stty -g read them.
  std::string SettingsBefore() const { return Trimmed(ReadFile(folder_ + "/before.txt")); }
  std::string SettingsAfter() const {
    std::string after;
    Eventually([&] { return !(after = Trimmed(ReadFile(folder_ + "/after.txt"))).empty(); }, kEndTimeout);
    return after;
  }

  // "alternate screen, cursor shown" of the pane, as tmux has them: "0 1"
  // once the terminal is given back.
  std::string Mode() const {
    return Trimmed(Tmux({"display-message", "-p", "-t", "armsim:0", "#{alternate_on} #{cursor_flag}"}).output);
  }

  // The pane's terminal settings now, as stty -g reads them.
  std::string SettingsNow() const {
    const std::string tty = Trimmed(Tmux({"display-message", "-p", "-t", "armsim:0", "#{pane_tty}"}).output);
    return Trimmed(RunTool({"stty", "-g", "-F", tty}).output);
  }

  // Whether armsim is stopped, as its process state says.
  bool Stopped() const {
    const std::vector<std::string> stat = ReadLines("/proc/" + std::to_string(Pid()) + "/stat");
    if (stat.empty()) return false;
    const size_t close = stat[0].rfind(')');
    return close != std::string::npos && stat[0].compare(close, 3, ") T") == 0;
  }

  Screen Capture(const std::string& pane = "armsim:0") const {
    return ParseCapture(Tmux({"capture-pane", "-e", "-p", "-t", pane}).output);
  }

  // The line the script prints after armsim, with what attributes it has.
  std::string AfterLine() const {
    const std::string text = Tmux({"capture-pane", "-e", "-p", "-t", "armsim:0"}).output;
    const size_t at = text.find("after");
    if (at == std::string::npos) return "";
    const size_t begin = text.rfind('\n', at);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, at + 5 - (begin == std::string::npos ? 0 : begin + 1));
  }

 private:
  std::string folder_;
  std::string socket_;
  PaneOptions options_;
  std::unique_ptr<Process> server_;
  bool started_ = false;
};

std::string FramePath(const std::string& folder, size_t number) { return RecordedFramePath(folder + "/rec", number); }

const std::string kRight("\x00\x4d", 2);
const std::string kLeft("\x00\x4b", 2);
const std::string kUp("\x00\x48", 2);
const std::string kInsert("\x00\x52", 2);
const std::string kF1("\x00\x3b", 2);
const std::string kHome("\x00\x47", 2);

// ---------------------------------------------------------------------------
// The tests

TEST(Terminal, TypedKeysDrawTheFramesTheirCodesDrawHeadless) {
  // ARMSIM_VIDEO unset and no display: the terminal is chosen.
  ArmsimInTmux armsim({80, 25, {"ARMSIM_RECORD=rec"}});
  ASSERT_TRUE(armsim.started());
  ASSERT_TRUE(armsim.WaitForStart()) << armsim.Errors();
  ASSERT_TRUE(armsim.SendKeys({"1", "Right", "2", "Right", "Right", "Left", "Space", "3", "Left", "Up", "Space",
                               "IC", "F1", "Home"}));
  // Right and Left as the keypad's application mode sends them (SS3).
  ASSERT_TRUE(armsim.SendKeys({"-H", "1b", "4f", "43"}));
  ASSERT_TRUE(armsim.SendKeys({"-H", "1b", "4f", "44"}));
  ASSERT_TRUE(armsim.SendKeys({"Escape"}));
  ASSERT_EQ(armsim.WaitForStatus(), 0) << armsim.Errors();
  EXPECT_EQ(armsim.Errors(), "");

  const std::string folder = MakeTempFolder();
  const RunResult headless =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", folder + "/rec"}},
                "1" + kRight + "2" + kRight + kRight + kLeft + " 3" + kLeft + kUp + " " + kInsert + kF1 + kHome +
                    kRight + kLeft + "\x1b");
  ASSERT_EQ(headless.status, 0) << headless.errors;
  const std::vector<std::string> expected = ReadLines(folder + "/rec/frames.tsv");
  ASSERT_EQ(expected.size(), 14u);
  ASSERT_EQ(armsim.Frames(), expected);
  for (size_t frame = 1; frame <= expected.size(); ++frame) {
    const std::string want = ReadFile(FramePath(folder, frame));
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(ReadFile(FramePath(armsim.folder(), frame)) == want, true) << "frame " << frame;
  }
  fs::remove_all(folder);
}

// A session typed in the terminal, kept as its keys, plays back to the same
// frames in the terminal and headless.
TEST(Terminal, ATypedSessionPlaysBackToItsFramesInTheTerminalAndHeadless) {
  ArmsimInTmux typed({80, 25, {"ARMSIM_RECORD=rec", "ARMSIM_RECORD_KEYS=typed.keys"}});
  ASSERT_TRUE(typed.started());
  ASSERT_TRUE(typed.WaitForStart()) << typed.Errors();
  ASSERT_TRUE(typed.SendKeys({"2", "Right", "Right", "Space", "1", "Left", "F2", "3", "Right", "Escape"}));
  ASSERT_EQ(typed.WaitForStatus(), 0) << typed.Errors();
  const std::string keys = typed.folder() + "/typed.keys";
  const std::vector<std::string> frames = typed.Frames();
  ASSERT_EQ(frames.size(), 7u);

  ArmsimInTmux played({80, 25, {"ARMSIM_RECORD=rec", "ARMSIM_PLAY=" + keys}});
  ASSERT_TRUE(played.started());
  ASSERT_EQ(played.WaitForStatus(), 0) << played.Errors();
  const std::string folder = MakeTempFolder();
  const RunResult headless =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_PLAY", keys}, {"ARMSIM_RECORD", folder + "/rec"}}, "");
  ASSERT_EQ(headless.status, 0) << headless.errors;
  EXPECT_EQ(played.Frames(), frames);
  EXPECT_EQ(ReadLines(folder + "/rec/frames.tsv"), frames);
  for (size_t frame = 1; frame <= frames.size(); ++frame) {
    const std::string want = ReadFile(FramePath(typed.folder(), frame));
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(ReadFile(FramePath(played.folder(), frame)) == want) << "frame " << frame;
    EXPECT_TRUE(ReadFile(FramePath(folder, frame)) == want) << "frame " << frame;
  }
  fs::remove_all(folder);
}

struct ColourCase {
  const char* name;
  std::vector<std::string> settings;
  Colour lightBlue;  // colour 9 as the pane holds it
};

TEST(Terminal, ShowsThePictureInColourCellsAndRefitsItWhenResized) {
  const ColourCase cases[] = {
      // tmux without COLORTERM: 256 colours, 63 is the nearest to 5555FF.
      {"256 colours", {"ARMSIM_VIDEO=terminal"}, {Colour::kIndexed, 63}},
      {"true colour", {"ARMSIM_VIDEO=terminal", "COLORTERM=truecolor"}, {Colour::kRgb, 0x5555FF}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArmsimInTmux armsim({80, 25, c.settings});
    ASSERT_TRUE(armsim.started());
    ASSERT_TRUE(armsim.WaitForStart()) << armsim.Errors();
    EXPECT_EQ(armsim.Mode(), "1 0") << "the alternate screen, the cursor hidden";

    // The 4:3 picture where FitPicture puts it, the work area (page pixels
    // 145-636 by 23-273) in light blue but where the arm is.
    const platform::PictureCells cells = platform::FitPicture({80, 25, 0, 0}, true);
    Screen screen;
    Eventually([&] { return DrawnBounds(screen = armsim.Capture()) == Expected(cells); }, kScreenTimeout);
    EXPECT_EQ(Describe(DrawnBounds(screen)), Describe(Expected(cells)));
    int inside = 0;
    int lightBlue = 0;
    for (int row = cells.row + (23 * cells.rows + 349) / 350; row < cells.row + 273 * cells.rows / 350; ++row) {
      for (int column = cells.column + (145 * cells.columns + 639) / 640;
           column < cells.column + 636 * cells.columns / 640; ++column) {
        ++inside;
        Colour colour;
        if (static_cast<size_t>(row) < screen.size() &&
            static_cast<size_t>(column) < screen[static_cast<size_t>(row)].size() &&
            SolidColour(screen[static_cast<size_t>(row)][static_cast<size_t>(column)], colour) &&
            colour == c.lightBlue) {
          ++lightBlue;
        }
      }
    }
    ASSERT_GT(inside, 500);
    EXPECT_GT(lightBlue, inside * 85 / 100) << lightBlue << " of " << inside << " cells";

    // Wider and taller: the picture grows and stays centred.
    ASSERT_EQ(armsim.Tmux({"resize-window", "-t", "armsim", "-x", "120", "-y", "30"}).status, 0);
    const Bounds wider = Expected(platform::FitPicture({120, 30, 0, 0}, true));
    Eventually([&] { return DrawnBounds(screen = armsim.Capture()) == wider; }, kScreenTimeout);
    EXPECT_EQ(Describe(DrawnBounds(screen)), Describe(wider));
    // Narrow and tall: as wide as the pane.
    ASSERT_EQ(armsim.Tmux({"resize-window", "-t", "armsim", "-x", "50", "-y", "40"}).status, 0);
    const Bounds taller = Expected(platform::FitPicture({50, 40, 0, 0}, true));
    Eventually([&] { return DrawnBounds(screen = armsim.Capture()) == taller; }, kScreenTimeout);
    EXPECT_EQ(Describe(DrawnBounds(screen)), Describe(taller));

    ASSERT_TRUE(armsim.SendKeys({"Escape"}));
    EXPECT_EQ(armsim.WaitForStatus(), 0) << armsim.Errors();
  }
}

// The characters of a row of the pane, as text.
std::string RowText(const Screen& screen, size_t row) {
  std::string text;
  if (row < screen.size()) {
    for (const Cell& cell : screen[row]) text += cell.character;
  }
  text = Trimmed(text);
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

TEST(Terminal, KeyHintsUnderThePictureNameTheSelectedJoint) {
  struct HintCase {
    const char* name;
    std::vector<std::string> settings;
    const char* start;      // the hints at the start (and a 1 or 2 typed
                            // into the terminal's answers would change them)
    const char* afterOne;   // once 1 is typed
    bool ascii;             // nothing but ASCII on the pane
  };
  const HintCase cases[] = {
      {"UTF-8", {"ARMSIM_VIDEO=terminal"}, "joint 3 \u00B7 1 2 3 select \u00B7 \u2190 \u2192 turn \u00B7 Space clamp",
       "joint 1 \u00B7 1 2 3 select \u00B7 \u2190 \u2192 turn \u00B7 Space clamp", false},
      {"LC_ALL=C", {"ARMSIM_VIDEO=terminal", "LC_ALL=C"}, "joint 3 | 1 2 3 select | <- -> turn | Space clamp",
       "joint 1 | 1 2 3 select | <- -> turn | Space clamp", true},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 50 x 40: the picture takes rows 10 to 28, the hints row 29.
    ArmsimInTmux armsim({50, 40, c.settings});
    ASSERT_TRUE(armsim.started());
    ASSERT_TRUE(armsim.WaitForStart()) << armsim.Errors();
    const Bounds picture = Expected(platform::FitPicture({50, 40, 0, 0}, true));
    ASSERT_EQ(picture.bottom, 28);
    Screen screen;
    EXPECT_TRUE(Eventually([&] { return RowText(screen = armsim.Capture(), 29) == c.start; }, kScreenTimeout))
        << RowText(screen, 29);
    EXPECT_TRUE(Eventually([&] { return DrawnBounds(screen = armsim.Capture()) == picture; }, kScreenTimeout))
        << Describe(DrawnBounds(screen));
    if (c.ascii) {
      for (const auto& row : screen) {
        for (const Cell& cell : row) EXPECT_EQ(cell.character.size(), 1u) << cell.character;
      }
    }
    ASSERT_TRUE(armsim.SendKeys({"1"}));
    EXPECT_TRUE(Eventually([&] { return RowText(screen = armsim.Capture(), 29) == c.afterOne; }, kScreenTimeout))
        << RowText(screen, 29);
    ASSERT_TRUE(armsim.SendKeys({"Escape"}));
    EXPECT_EQ(armsim.WaitForStatus(), 0) << armsim.Errors();
  }
}

// At the common sizes the picture leaves the bottom row to the key hints,
// and keeps its 4:3 look, whole, in the rows above.
TEST(Terminal, TheKeyHintsAreSeenAtTheCommonSizes) {
  const std::string hints =
      "joint 3 \u00B7 1 2 3 select \u00B7 \u2190 \u2192 turn \u00B7 Space clamp \u00B7 Esc quit";
  struct SizeCase {
    int columns;
    int rows;
  };
  for (const SizeCase& c : {SizeCase{80, 24}, SizeCase{120, 40}, SizeCase{160, 50}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    ArmsimInTmux armsim({c.columns, c.rows, {"ARMSIM_VIDEO=terminal"}});
    ASSERT_TRUE(armsim.started());
    ASSERT_TRUE(armsim.WaitForStart()) << armsim.Errors();
    const Bounds picture = Expected(platform::FitPicture({c.columns, c.rows, 0, 0}, true));
    EXPECT_EQ(picture.bottom, c.rows - 2);
    // As tall as the rows above the hints allow.
    EXPECT_EQ(picture.top, 0);
    Screen screen;
    const size_t last = static_cast<size_t>(c.rows - 1);
    EXPECT_TRUE(Eventually([&] { return RowText(screen = armsim.Capture(), last) == hints; }, kScreenTimeout))
        << RowText(screen, last);
    EXPECT_TRUE(Eventually([&] { return DrawnBounds(screen = armsim.Capture()) == picture; }, kScreenTimeout))
        << Describe(DrawnBounds(screen));
    ASSERT_TRUE(armsim.SendKeys({"Escape"}));
    EXPECT_EQ(armsim.WaitForStatus(), 0) << armsim.Errors();
  }
}

// While a session file plays, the line under the picture says so, and
// until when no key is taken; once the keyboard takes over, the keys again.
TEST(Terminal, WhileASessionPlaysTheHintLineSaysUntilWhenNoKeyIsTaken) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/play.keys", "armsim-session 1\n0 49\n1500 50\nend\n");
  ArmsimInTmux armsim({80, 40, {"ARMSIM_VIDEO=terminal", "TZ=UTC", "ARMSIM_PLAY=" + folder + "/play.keys",
                                "ARMSIM_PLAY_THEN=keyboard"}});
  ASSERT_TRUE(armsim.started());
  ASSERT_TRUE(armsim.WaitForStart()) << armsim.Errors();
  const size_t row = static_cast<size_t>(Expected(platform::FitPicture({80, 40, 0, 0}, true)).bottom + 1);
  const std::string playing = "joint 1 \u00B7 playing a session \u00B7 keys taken from ##:##:## \u00B7 Esc quit";
  Screen screen;
  EXPECT_TRUE(Eventually([&] { return HasShape(RowText(screen = armsim.Capture(), row), playing); }, kScreenTimeout))
      << RowText(screen, row);
  EXPECT_TRUE(Eventually(
      [&] {
        return RowText(screen = armsim.Capture(), row) ==
               "joint 2 \u00B7 1 2 3 select \u00B7 \u2190 \u2192 turn \u00B7 Space clamp \u00B7 Esc quit";
      },
      kScreenTimeout))
      << RowText(screen, row);
  ASSERT_TRUE(armsim.SendKeys({"Escape"}));
  EXPECT_EQ(armsim.WaitForStatus(), 0) << armsim.Errors();
  fs::remove_all(folder);
}

// One way of ending a session, and what it must leave.
struct EndingCase {
  const char* name;
  PaneOptions options;
  std::function<void(const ArmsimInTmux&)> end;
  int status;
  bool settingsCanBeRead;  // the pane's terminal is still there to be read
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

void Signal(const ArmsimInTmux& armsim, int signal) { kill(armsim.Pid(), signal); }

class TerminalEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(TerminalEnding, GivesTheTerminalBackAsItWas) {
  const EndingCase& c = GetParam();
  ArmsimInTmux armsim(c.options);
  ASSERT_TRUE(armsim.started());
  ASSERT_TRUE(armsim.WaitForStart()) << armsim.Errors();
  ASSERT_GT(armsim.Pid(), 0);
  c.end(armsim);
  ASSERT_EQ(armsim.WaitForStatus(), c.status) << armsim.Errors();
  const std::string errors = armsim.Errors();
  if (c.status == 0) {
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.rfind("armsim: lost the display (", 0), 0u) << errors;
  }
  if (!c.settingsCanBeRead) return;
  const std::string before = armsim.SettingsBefore();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(armsim.SettingsAfter(), before);
  EXPECT_EQ(armsim.Mode(), "0 1") << "the main screen, the cursor shown";
  std::string after;
  Eventually([&] { return !(after = armsim.AfterLine()).empty(); }, kScreenTimeout);
  EXPECT_EQ(after, "after") << "colours reset";
}

const PaneOptions kPlain = {80, 25, {"ARMSIM_VIDEO=terminal", "COLORTERM=truecolor"}};

PaneOptions With(PaneOptions options, const std::function<void(PaneOptions&)>& change) {
  change(options);
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, TerminalEnding,
    testing::Values(
        EndingCase{"Escape", kPlain, [](const ArmsimInTmux& a) { a.SendKeys({"Escape"}); }, 0, true},
        EndingCase{"CtrlC", kPlain, [](const ArmsimInTmux& a) { a.SendKeys({"C-c"}); }, 0, true},
        EndingCase{"Sigterm", kPlain, [](const ArmsimInTmux& a) { Signal(a, SIGTERM); }, 0, true},
        EndingCase{"Sighup", kPlain, [](const ArmsimInTmux& a) { Signal(a, SIGHUP); }, 1, true},
        EndingCase{"Sigpipe", kPlain, [](const ArmsimInTmux& a) { Signal(a, SIGPIPE); }, 1, true},
        // The terminal of standard input goes away: the end of input.
        EndingCase{"InputGone", With(kPlain, [](PaneOptions& o) { o.inputFromOther = true; }),
                   [](const ArmsimInTmux& a) { a.Tmux({"kill-window", "-t", "armsim:other"}); }, 1, true},
        // The terminal of standard output goes away: the next frame cannot
        // be written.
        EndingCase{"OutputGone", With(kPlain, [](PaneOptions& o) { o.outputToOther = true; }),
                   [](const ArmsimInTmux& a) {
                     a.Tmux({"kill-window", "-t", "armsim:other"});
                     a.SendKeys({"Right"});
                   },
                   1, true},
        // The pane itself goes, with armsim's terminal: a hang-up.
        EndingCase{"PaneGone", With(kPlain, [](PaneOptions& o) { o.ignoreHangUp = true; }),
                   [](const ArmsimInTmux& a) { a.Tmux({"kill-pane", "-t", "armsim:0"}); }, 1, false}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

// However a session typed in the terminal ended, its file ends with the
// Escape that ended it; played back at twice its pace with the keyboard to
// follow, the file's keys play and the keys typed after them are taken.
TEST(Terminal, ARecordedSessionPlayedThenTheKeyboardHandsTheKeysOver) {
  struct HandOverCase {
    const char* name;
    std::function<void(const ArmsimInTmux&)> end;
  };
  const HandOverCase cases[] = {
      {"Escape", [](const ArmsimInTmux& a) { a.SendKeys({"Escape"}); }},
      {"Ctrl+C", [](const ArmsimInTmux& a) { a.SendKeys({"C-c"}); }},
      {"SIGTERM", [](const ArmsimInTmux& a) { Signal(a, SIGTERM); }},
  };
  for (const HandOverCase& c : cases) {
    SCOPED_TRACE(c.name);
    ArmsimInTmux typed({80, 25, {"ARMSIM_RECORD=rec", "ARMSIM_RECORD_KEYS=typed.keys"}});
    ASSERT_TRUE(typed.started());
    ASSERT_TRUE(typed.WaitForStart()) << typed.Errors();
    ASSERT_TRUE(typed.SendKeys({"2", "Right", "Space"}));
    // Both keys' frames are there before the session is ended.
    ASSERT_TRUE(Eventually([&] { return typed.Frames().size() == 3; }, kScreenTimeout));
    c.end(typed);
    ASSERT_EQ(typed.WaitForStatus(), 0) << typed.Errors();
    const std::string keys = typed.folder() + "/typed.keys";

    ArmsimInTmux played({80, 25,
                         {"ARMSIM_RECORD=rec", "ARMSIM_RECORD_KEYS=more.keys", "ARMSIM_PLAY=" + keys,
                          "ARMSIM_PLAY_SPEED=2", "ARMSIM_PLAY_THEN=keyboard"}});
    ASSERT_TRUE(played.started());
    // The file's last frame is shown: the keyboard has taken over.
    ASSERT_TRUE(Eventually([&] { return played.Frames().size() == 3; }, kStartTimeout)) << played.Errors();
    ASSERT_TRUE(played.SendKeys({"Left", "Escape"}));
    ASSERT_EQ(played.WaitForStatus(), 0) << played.Errors();
    EXPECT_EQ(played.Frames().size(), 4u);
    std::vector<std::string> codes;
    for (const std::string& line : ReadLines(played.folder() + "/more.keys")) {
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') codes.push_back(line.substr(line.find(' ') + 1));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"50  # 2", "0", "77  # ArrowRight", "32  # Space", "0",
                                               "75  # ArrowLeft", "27  # Escape"}));
  }
}

// One way of suspending armsim.
struct SuspendCase {
  const char* name;
  std::function<void(const ArmsimInTmux&)> suspend;
};

TEST(Terminal, SuspendedItGivesTheTerminalBackAndContinuedTakesItAgain) {
  const SuspendCase cases[] = {
      {"Ctrl+Z", [](const ArmsimInTmux& a) { a.SendKeys({"C-z"}); }},
      {"SIGTSTP", [](const ArmsimInTmux& a) { Signal(a, SIGTSTP); }},
  };
  for (const SuspendCase& c : cases) {
    SCOPED_TRACE(c.name);
    PaneOptions options = {80, 25, {"ARMSIM_VIDEO=terminal", "COLORTERM=truecolor", "ARMSIM_RECORD=rec"}};
    options.fromAShell = true;
    ArmsimInTmux armsim(options);
    ASSERT_TRUE(armsim.started());
    ASSERT_TRUE(armsim.WaitForStart()) << armsim.Errors();
    const std::string before = armsim.SettingsBefore();
    ASSERT_FALSE(before.empty());
    const std::string raw = armsim.SettingsNow();
    ASSERT_NE(raw, before) << "raw mode while armsim runs";

    c.suspend(armsim);
    ASSERT_TRUE(Eventually([&] { return armsim.Stopped(); }, kScreenTimeout)) << "stopped";
    EXPECT_EQ(armsim.Mode(), "0 1") << "the main screen, the cursor shown";
    EXPECT_EQ(armsim.SettingsNow(), before);
    // The shell has the terminal: what is typed is echoed as typed.
    ASSERT_TRUE(Eventually([&] { return DrawnBounds(armsim.Capture()).left < 0; }, kScreenTimeout))
        << "no picture on the main screen";

    ASSERT_TRUE(armsim.SendKeys({"fg", "Enter"}));
    ASSERT_TRUE(Eventually([&] { return armsim.Mode() == "1 0"; }, kScreenTimeout)) << armsim.Mode();
    EXPECT_TRUE(Eventually([&] { return armsim.SettingsNow() == raw; }, kScreenTimeout));
    const Bounds picture = Expected(platform::FitPicture({80, 25, 0, 0}, true));
    EXPECT_TRUE(Eventually([&] { return DrawnBounds(armsim.Capture()) == picture; }, kScreenTimeout))
        << "drawn again";
    // Keys are keys again: Right turns the joint, a frame more.
    const size_t frames = armsim.Frames().size();
    ASSERT_TRUE(armsim.SendKeys({"Right"}));
    EXPECT_TRUE(Eventually([&] { return armsim.Frames().size() == frames + 1; }, kScreenTimeout));

    ASSERT_TRUE(armsim.SendKeys({"Escape"}));
    EXPECT_EQ(armsim.WaitForStatus(), 0) << armsim.Errors();
    EXPECT_EQ(armsim.Errors(), "");
    EXPECT_EQ(armsim.SettingsAfter(), before);
    EXPECT_EQ(armsim.Mode(), "0 1");
  }
}

TEST(Terminal, ForcedKindsReachTheTerminalUnlessAMultiplexerStopsThem) {
  // A block element, U+2580 to U+25BF.
  const char* const kSymbols = "\xe2\x96";
  // What armsim sees outside a multiplexer; inside tmux it sees TMUX and the
  // TERM that tmux sets.
  const std::vector<std::string> kOutside = {"TMUX=", "TERM=xterm-256color"};
  struct KindCase {
    const char* mode;
    std::vector<std::string> environment;
    const char* introducer;  // how the picture begins in what armsim writes
    const char* warning;     // what the line on standard error names; none where null
  };
  const KindCase cases[] = {
      {"sixel", kOutside, "\x1bP0;1;0q\"1;1;", nullptr},
      {"kitty", kOutside, "\x1b_Ga=T,f=100,", nullptr},
      {"iterm", kOutside, "\x1b]1337;File=inline=1;", nullptr},
      {"symbols", kOutside, kSymbols, nullptr},
      // tmux shows none of these images: symbols, and a line that says so,
      // in the bottom row at once and on standard error on leaving.
      {"sixel", {}, kSymbols, "ARMSIM_TERMINAL=sixel: tmux says it shows no sixel images"},
      {"kitty", {}, kSymbols, "ARMSIM_TERMINAL=kitty: tmux passes no such images on"},
      {"kitty", {"TERM=xterm-kitty"}, kSymbols, "ARMSIM_TERMINAL=kitty: tmux passes no such images on"},
      {"iterm", {}, kSymbols, "ARMSIM_TERMINAL=iterm: tmux passes no such images on"},
      // Chosen, not asked for: symbols, and nothing to say.
      {"auto", {"TERM=xterm-kitty"}, kSymbols, nullptr},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.environment.empty() ? "" : " " + c.environment.back()));
    std::vector<std::string> settings = c.environment;
    settings.push_back("ARMSIM_VIDEO=terminal");
    settings.push_back(std::string("ARMSIM_TERMINAL=") + c.mode);
    ArmsimInTmux armsim({80, 25, settings});
    ASSERT_TRUE(armsim.started());
    // What armsim writes, as the pane gets it.
    const std::string raw = armsim.folder() + "/output.raw";
    ASSERT_EQ(armsim.Tmux({"pipe-pane", "-o", "-t", "armsim:0", "cat > " + raw}).status, 0);
    ASSERT_TRUE(Eventually([&] { return !Trimmed(ReadFile(armsim.folder() + "/pid.txt")).empty(); }, kStartTimeout));
    // A resize makes it draw again, now that the pipe is there.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(armsim.Tmux({"resize-window", "-t", "armsim", "-x", "100", "-y", "30"}).status, 0);
    EXPECT_TRUE(Eventually([&] { return ReadFile(raw).find(c.introducer) != std::string::npos; }, kScreenTimeout));
    // Where the user looks, for the first few seconds: the bottom row.
    const std::string said = c.warning != nullptr ? c.warning : "joint 3 \u00B7 1 2 3 select";
    Screen screen;
    EXPECT_TRUE(Eventually([&] { return RowText(screen = armsim.Capture(), 29).rfind(said, 0) == 0; }, kScreenTimeout))
        << RowText(screen, 29);
    ASSERT_TRUE(armsim.SendKeys({"Escape"}));
    EXPECT_EQ(armsim.WaitForStatus(), 0) << armsim.Errors();
    EXPECT_EQ(armsim.Mode(), "0 1");
    const std::string errors = armsim.Errors();
    if (c.warning == nullptr) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
      EXPECT_NE(errors.find(c.warning), std::string::npos) << errors;
    }
  }
}

// Asleep while no key comes: no wake-up, and almost no time on a processor.
TEST(Terminal, IdleTakesNoProcessorTime) {
  ArmsimInTmux armsim(kPlain);
  ASSERT_TRUE(armsim.started());
  ASSERT_TRUE(armsim.WaitForStart());
  constexpr std::chrono::milliseconds kSpan = 1s;
  const ProcessorUse idle = ProcessorUseOver(armsim.Pid(), kSpan);
  ASSERT_TRUE(idle.read);
  RecordProperty("idle_cpu_percent", std::to_string(100.0 * idle.time / kSpan));
  EXPECT_LT(idle.time, kSpan / 50);
  EXPECT_EQ(idle.runs, 0) << "wake-ups in " << kSpan.count() << " ms";
  ASSERT_TRUE(armsim.SendKeys({"Escape"}));
  EXPECT_EQ(armsim.WaitForStatus(), 0);
}

// Without tmux: what is not a terminal, and a bad setting.
TEST(Terminal, WithoutATerminalItSaysSoInOneLine) {
  struct NoTerminalCase {
    std::vector<std::string> settings;
    int status;
    std::vector<const char*> named;  // what the line must name
    const char* notNamed;            // and what it must not advise
  };
  const NoTerminalCase cases[] = {
      // The terminal asked for: what is wrong, and not the setting again.
      {{"ARMSIM_VIDEO=terminal"}, 1, {"standard input is not a terminal", "ARMSIM_VIDEO=headless"},
       "with ARMSIM_VIDEO=terminal"},
      // Neither a display nor terminals: both ways to run are named.
      {{}, 1, {"ARMSIM_VIDEO=terminal", "ARMSIM_VIDEO=headless"}, nullptr},
      {{"ARMSIM_VIDEO=terminal", "ARMSIM_TERMINAL=ascii"}, 2, {"ARMSIM_TERMINAL"}, nullptr},
  };
  for (const NoTerminalCase& c : cases) {
    std::vector<std::string> argv = {"env"};
    argv.insert(argv.end(), c.settings.begin(), c.settings.end());
    argv.push_back(ARMSIM_BINARY);
    const ToolResult result = RunTool(argv, "\x1b");
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    for (const char* name : c.named) EXPECT_NE(result.output.find(name), std::string::npos) << result.output;
    if (c.notNamed != nullptr) {
      EXPECT_EQ(result.output.find(c.notNamed), std::string::npos) << result.output;
    }
  }
}

// The terminal is taken before the recordings begin: one refused then gives
// it back as it was, with its one line.
TEST(Terminal, ARecordingRefusedOnceTheTerminalIsTakenGivesItBack) {
  const std::string folder = MakeTempFolder();
  fs::create_directory(folder + "/rec");
  WriteFile(folder + "/rec/frames.tsv", "");
  ArmsimInTmux armsim({80, 25, {"ARMSIM_VIDEO=terminal", "ARMSIM_RECORD=" + folder + "/rec"}});
  ASSERT_TRUE(armsim.started());
  ASSERT_EQ(armsim.WaitForStatus(), 2) << armsim.Errors();
  const std::string errors = armsim.Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find("already holds a recording"), std::string::npos) << errors;
  EXPECT_EQ(armsim.SettingsAfter(), armsim.SettingsBefore());
  EXPECT_EQ(armsim.Mode(), "0 1") << "the main screen, the cursor shown";
  EXPECT_EQ(ReadFile(folder + "/rec/frames.tsv"), "");
  fs::remove_all(folder);
}

// Headless reads key codes from standard input, which a terminal cannot
// give: where it would read them from one, armsim cannot run so, and says so
// before anything is made. A session file played to its end reads none.
TEST(Terminal, HeadlessWithATerminalOnStandardInputIsAFailureToRun) {
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/right.keys", "armsim-session 1\n0 0\n0 77\n5 27\nend\n");
  struct HeadlessCase {
    const char* name;
    std::vector<std::string> settings;
    int status;
    size_t frames;  // recorded
  };
  const HeadlessCase cases[] = {
      {"keys from standard input", {}, 1, 0},
      {"a session file played, then standard input", {"ARMSIM_PLAY=" + folder + "/right.keys",
                                                       "ARMSIM_PLAY_THEN=keyboard"}, 1, 0},
      {"a session file played to its end", {"ARMSIM_PLAY=" + folder + "/right.keys"}, 0, 2},
  };
  for (const HeadlessCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> settings = {"ARMSIM_VIDEO=headless", "ARMSIM_RECORD=rec"};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    ArmsimInTmux armsim({80, 25, settings});
    ASSERT_EQ(armsim.WaitForStatus(), c.status) << armsim.Errors();
    EXPECT_EQ(armsim.Frames().size(), c.frames);
    const std::string errors = armsim.Errors();
    if (c.status == 0) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
      EXPECT_NE(errors.find("standard input is a terminal"), std::string::npos) << errors;
      EXPECT_NE(errors.find("ARMSIM_VIDEO=terminal"), std::string::npos) << errors;
      EXPECT_FALSE(fs::exists(armsim.folder() + "/rec")) << "nothing made";
    }
    EXPECT_EQ(armsim.SettingsAfter(), armsim.SettingsBefore());
  }
  fs::remove_all(folder);
}

}  // namespace
