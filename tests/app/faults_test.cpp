// Faults a user meets, through the built armsim: damaged fonts in the current
// folder, paths that cannot be written, standard streams that are closed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/session/font_files.h"
#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;

const std::string kSystemFonts = std::string(platform::kSystemFontFolder) + "/";
const std::string kRight("\x00\x4d", 2);
const std::string kEscape = "\x1b";

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

PngImage LoadPng(const std::string& path) {
  PngImage image;
  std::string error;
  EXPECT_TRUE(ReadPng(path, image, error)) << error;
  return image;
}

// ---------------------------------------------------------------------------
// Damaged fonts

struct Box {
  int left, top, right, bottom;
  bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

struct FontFile {
  const char* name;
  int number;
  // Where the screen's texts in this font lie, with a margin: font 1 writes
  // the name at the top of the title panel; font 3 the title lines, the
  // author line and the clamp button's label.
  std::vector<Box> texts;
};

const std::vector<FontFile> kFontFiles = {
    {"rowmant.jhf", 1, {{3, 3, 137, 32}}},
    {"futural.jhf", 3, {{3, 35, 137, 108}, {3, 238, 137, 264}, {200, 316, 450, 338}}},
};

struct Damage {
  const char* name;
  // Makes the damaged file at `path` from the good text.
  void (*make)(const std::string& path, const std::string& good);
};

const std::vector<Damage> kDamages = {
    {"empty", [](const std::string& path, const std::string&) { WriteFile(path, ""); }},
    {"truncated in the middle of a line",
     [](const std::string& path, const std::string& good) { WriteFile(path, good.substr(0, good.size() / 2 + 7)); }},
    {"a control character in a stroke",
     [](const std::string& path, const std::string& good) {
       std::string text = good;
       text[text.find('\n', text.size() / 3) + 12] = '\x01';
       WriteFile(path, text);
     }},
    {"a count that is not a number",
     [](const std::string& path, const std::string& good) {
       std::string text = good;
       text.replace(text.find('\n', text.size() / 2) + 6, 2, "x!");
       WriteFile(path, text);
     }},
    {"binary noise",
     [](const std::string& path, const std::string&) {
       std::string text;
       uint32_t state = 12345;
       for (int i = 0; i < 5000; ++i) {
         state = state * 1103515245u + 12345u;
         text += static_cast<char>(state >> 24);
       }
       WriteFile(path, text);
     }},
    {"the font repeated past the size limit",
     [](const std::string& path, const std::string& good) {
       std::string text;
       while (text.size() <= 64 * 1024) text += good;
       WriteFile(path, text);
     }},
};

// What is no font file at all, only named like one: looked past, as a file
// that is missing is.
const std::vector<Damage> kNoFiles = {
    {"a folder of that name", [](const std::string& path, const std::string&) { fs::create_directory(path); }},
    // Nobody writes to it: reading would wait for ever.
    {"a named pipe of that name", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0644); }},
};

class DamagedFont : public testing::Test {
 protected:
  // The screen as it is with both fonts whole, taken from the system folder
  // since the run's folder holds no font, after the keys every run is given.
  static void SetUpTestSuite() {
    const std::string folder = MakeTempFolder();
    const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", "shot.png"}}, kKeys, folder);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.errors, "");
    whole = LoadPng(folder + "/shot.png");
    fs::remove_all(folder);
  }
  // A frame of its own for the clamp label, and an arrow key.
  static inline const std::string kKeys = " " + kRight + kEscape;
  static PngImage whole;
};

PngImage DamagedFont::whole;

TEST_F(DamagedFont, IsOneWarningAndTheRestOfTheScreenIsDrawn) {
  ASSERT_EQ(whole.pixels.size(), 640u * 350u);
  for (const FontFile& font : kFontFiles) {
    const std::string good = ReadFile(kSystemFonts + font.name);
    ASSERT_FALSE(good.empty()) << "the system font " << font.name << " is missing";
    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(std::string(font.name) + ": " + damage.name);
      const std::string folder = MakeTempFolder();
      damage.make(folder + "/" + font.name, good);
      const RunResult run =
          RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", "shot.png"}}, kKeys, folder);
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(Lines(run.errors), 1) << run.errors;
      EXPECT_NE(run.errors.find("warning"), std::string::npos) << run.errors;
      EXPECT_NE(run.errors.find(font.name), std::string::npos) << run.errors;

      const PngImage& expected = whole;
      const PngImage shot = LoadPng(folder + "/shot.png");
      ASSERT_EQ(shot.pixels.size(), expected.pixels.size());
      // Only this font's texts are missing: every pixel that differs lies in
      // one of them, and every one of them lost pixels.
      std::vector<int> lost(font.texts.size(), 0);
      int stray = 0;
      for (int y = 0; y < 350; ++y) {
        for (int x = 0; x < 640; ++x) {
          if (shot.At(x, y) == expected.At(x, y)) continue;
          const auto box = std::find_if(font.texts.begin(), font.texts.end(),
                                        [&](const Box& b) { return b.Holds(x, y); });
          if (box == font.texts.end()) {
            ++stray;
          } else {
            ++lost[static_cast<size_t>(box - font.texts.begin())];
          }
        }
      }
      EXPECT_EQ(stray, 0);
      for (size_t i = 0; i < lost.size(); ++i) EXPECT_GT(lost[i], 0) << "text box " << i << " still drawn";
      fs::remove_all(folder);
    }
  }
}

TEST_F(DamagedFont, WhatIsNoPlainFileIsPassedOverForTheSystemsFont) {
  for (const FontFile& font : kFontFiles) {
    for (const Damage& damage : kNoFiles) {
      SCOPED_TRACE(std::string(font.name) + ": " + damage.name);
      const std::string folder = MakeTempFolder();
      damage.make(folder + "/" + font.name, "");
      const RunResult run =
          RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", "shot.png"}}, kKeys, folder);
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors, "");
      EXPECT_TRUE(LoadPng(folder + "/shot.png").pixels == whole.pixels) << "the texts drawn as always";
      fs::remove_all(folder);
    }
  }
}

TEST_F(DamagedFont, AGoodFontInTheCurrentFolderIsTakenFirst) {
  // The sans-serif font under the triplex font's name: the name is drawn, in
  // other strokes, without a warning.
  const std::string folder = MakeTempFolder();
  fs::copy_file(kSystemFonts + "futural.jhf", folder + "/rowmant.jhf");
  const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", "shot.png"}}, kKeys, folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  const PngImage shot = LoadPng(folder + "/shot.png");
  ASSERT_EQ(shot.pixels.size(), whole.pixels.size());
  int changed = 0;
  int inked = 0;  // the name's dark and light grey, on the white panel
  for (int y = 3; y <= 32; ++y) {
    for (int x = 3; x <= 137; ++x) {
      changed += shot.At(x, y) != whole.At(x, y);
      inked += shot.At(x, y) == 7 || shot.At(x, y) == 8;
    }
  }
  EXPECT_GT(changed, 0);
  EXPECT_GT(inked, 0);
  fs::remove_all(folder);
}

// ---------------------------------------------------------------------------
// Paths that cannot be written

struct Session {
  RunResult run;
  std::vector<std::string> frames;  // the lines of frames.tsv
};

// A session run in `folder`, recording into its rec/ when asked to.
Session RunIn(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& settings,
            const std::string& input, ClosedStreams closed = {}) {
  Session session;
  session.run = RunArmsim(settings, input, folder, closed);
  session.frames = ReadLines(folder + "/rec/frames.tsv");
  return session;
}

const std::vector<std::string> kTwoFrames = {"000001\t0", "000002\t1"};

TEST(UnwritablePath, ARecordFolderThatCannotBeMadeIsOneLineBeforeTheSession) {
  struct Case {
    const char* name;
    std::string record;
  };
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/plain", "a file");
  const std::vector<Case> cases = {
      {"a file where the folder should be", folder + "/plain"},
      {"a folder under a file", folder + "/plain/rec"},
      {"a folder in /proc", "/proc/armsim-record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", c.record}}, kRight + kEscape);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(Lines(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find(c.record), std::string::npos) << run.errors;
    // Nothing of the session was taken.
    EXPECT_EQ(run.inputRead, 0);
  }
  EXPECT_EQ(ReadFile(folder + "/plain"), "a file");
  fs::remove_all(folder);
}

TEST(UnwritablePath, AFrameThatCannotBeWrittenKeepsTheFramesBeforeIt) {
  // A folder where the third frame's file should go.
  const std::string folder = MakeTempFolder();
  fs::create_directories(folder + "/rec/frame-000003.png");
  const Session session = RunIn(folder,
                              {{"ARMSIM_VIDEO", "headless"},
                               {"ARMSIM_RECORD", "rec"},
                               {"ARMSIM_SCREENSHOT", "shot.png"}},
                              kRight + kRight + kRight + kRight + kEscape);
  EXPECT_NE(session.run.status, 0);
  EXPECT_EQ(Lines(session.run.errors), 1) << session.run.errors;
  EXPECT_NE(session.run.errors.find("frame-000003.png"), std::string::npos) << session.run.errors;
  EXPECT_EQ(session.frames, kTwoFrames);
  for (const char* name : {"frame-000001.png", "frame-000002.png"}) {
    EXPECT_EQ(LoadPng(folder + "/rec/" + name).width, 640) << name;
  }
  EXPECT_FALSE(fs::exists(folder + "/rec/frame-000004.png"));
  // The session went on to its Escape and its screenshot.
  EXPECT_EQ(session.run.inputRead, 9);
  EXPECT_EQ(LoadPng(folder + "/shot.png").width, 640);
  fs::remove_all(folder);
}

TEST(UnwritablePath, AScreenshotThatCannotBeWrittenKeepsTheSessionsFrames) {
  struct Case {
    const char* name;
    const char* screenshot;
    void (*prepare)(const std::string& folder);
    bool beforeTheSession;  // found out at start-up
    const char* reason;     // in the system's words
  };
  std::vector<Case> cases = {
      {"a folder under a file", "plain/shot.png",
       [](const std::string& folder) { WriteFile(folder + "/plain", "a file"); }, true, "Not a directory"},
      {"a folder where the file should be", "shot.png",
       [](const std::string& folder) { fs::create_directory(folder + "/shot.png"); }, true, "Is a directory"},
  };
  // A full file system, as far as writing goes.
  if (fs::exists("/dev/full")) {
    cases.push_back({"a link to a full device", "shot.png",
                     [](const std::string& folder) { fs::create_symlink("/dev/full", folder + "/shot.png"); },
                     false, "No space left on device"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = MakeTempFolder();
    c.prepare(folder);
    const Session session = RunIn(
        folder, {{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "rec"}, {"ARMSIM_SCREENSHOT", c.screenshot}},
        kRight + kEscape);
    EXPECT_NE(session.run.status, 0);
    EXPECT_EQ(Lines(session.run.errors), 1) << session.run.errors;
    EXPECT_NE(session.run.errors.find(c.screenshot), std::string::npos) << session.run.errors;
    EXPECT_NE(session.run.errors.find(c.reason), std::string::npos) << session.run.errors;
    if (c.beforeTheSession) {
      EXPECT_EQ(session.run.inputRead, 0);
    } else {
      EXPECT_EQ(session.frames, kTwoFrames);
      EXPECT_EQ(LoadPng(folder + "/rec/frame-000002.png").width, 640);
    }
    fs::remove_all(folder);
  }
}

TEST(UnwritablePath, AFileThatWasThereStaysWhenItCannotBeWritten) {
  // The screenshot path is a link to a full device: writing fails, and the
  // link, which is not armsim's, must not be removed.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
  const std::string folder = MakeTempFolder();
  fs::create_symlink("/dev/full", folder + "/shot.png");
  const RunResult run =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", "shot.png"}}, kEscape, folder);
  EXPECT_NE(run.status, 0);
  EXPECT_TRUE(fs::is_symlink(folder + "/shot.png"));
  fs::remove_all(folder);
}

// ---------------------------------------------------------------------------
// A screen that cannot be opened

// armsim cannot run: nothing of an earlier session's recordings is touched,
// and nothing is left that would stop the next session.
TEST(NoScreen, LeavesTheFilesOfAnEarlierSessionAsTheyWere) {
  const char* screens[] = {"window", "terminal"};  // no display is named; standard input is a pipe
  for (const char* screen : screens) {
    SCOPED_TRACE(screen);
    const std::string folder = MakeTempFolder();
    const std::vector<std::pair<std::string, std::string>> files = {
        {"ARMSIM_RECORD", "earlier.gif"}, {"ARMSIM_RECORD_KEYS", "earlier.keys"}};
    std::vector<std::pair<std::string, std::string>> settings = files;
    settings.emplace_back("ARMSIM_VIDEO", "headless");
    ASSERT_EQ(RunArmsim(settings, kRight + kEscape, folder).status, 0);
    const std::string gif = ReadFile(folder + "/earlier.gif");
    const std::string keys = ReadFile(folder + "/earlier.keys");

    settings = files;
    settings.emplace_back("ARMSIM_VIDEO", screen);
    const RunResult earlierFiles = RunArmsim(settings, kRight + kEscape, folder);
    EXPECT_EQ(earlierFiles.status, 1) << earlierFiles.errors;
    EXPECT_EQ(Lines(earlierFiles.errors), 1) << earlierFiles.errors;
    EXPECT_TRUE(ReadFile(folder + "/earlier.gif") == gif) << "the earlier GIF was changed";
    EXPECT_EQ(ReadFile(folder + "/earlier.keys"), keys);

    const RunResult freshFolder = RunArmsim({{"ARMSIM_VIDEO", screen}, {"ARMSIM_RECORD", "rec"}}, kEscape, folder);
    EXPECT_EQ(freshFolder.status, 1) << freshFolder.errors;
    EXPECT_FALSE(fs::exists(folder + "/rec/frames.tsv"));
    const RunResult next = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "rec"}}, kEscape, folder);
    EXPECT_EQ(next.status, 0) << next.errors;
    fs::remove_all(folder);
  }
}

// ---------------------------------------------------------------------------
// Closed standard streams

TEST(ClosedStream, ClosedInputEndsTheSessionLikeEscape) {
  const std::string folder = MakeTempFolder();
  ClosedStreams closed;
  closed.input = true;
  const Session session = RunIn(folder, {{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "rec"}}, "", closed);
  EXPECT_EQ(session.run.status, 0) << session.run.errors;
  EXPECT_EQ(session.run.errors, "");
  EXPECT_EQ(session.frames, std::vector<std::string>{"000001\t0"});
  EXPECT_EQ(LoadPng(folder + "/rec/frame-000001.png").width, 640);
  fs::remove_all(folder);
}

TEST(ClosedStream, ClosedErrorsNeverLandInTheRecording) {
  // The warning for a damaged font has nowhere to go; it must not be written
  // into the file that took the closed stream's number.
  const std::string folder = MakeTempFolder();
  WriteFile(folder + "/futural.jhf", "not a font\n");
  ClosedStreams closed;
  closed.errors = true;
  const Session session = RunIn(folder, {{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "rec"}}, kRight + kEscape, closed);
  EXPECT_EQ(session.run.status, 0);
  EXPECT_EQ(session.frames, kTwoFrames);
  for (const char* name : {"frame-000001.png", "frame-000002.png"}) {
    EXPECT_EQ(LoadPng(folder + "/rec/" + name).width, 640) << name;
  }
  fs::remove_all(folder);
}

}  // namespace
