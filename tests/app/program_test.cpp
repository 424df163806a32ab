// The built armsim, run as a user runs it: key codes on standard input,
// settings in the environment, frames and screenshots read back as PNGs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"
#include "tests/support/soak.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program as a separate process, feeds it key codes as input and judges it by its
// exit status, its error text, the count of codes it read and the PNG files it wrote. Most frame
// checks go through one helper that makes a temporary folder, runs a recorded headless session
// there and loads the frame list; the test then reads what it needs and removes the folder itself.
// A key is either one code or a 0 followed by a scan code, so strings holding a 0 are built with
// an explicit length, without which they would end at that 0.
const std::string kRight("\x00\x4d", 2);
const std::string kEscape = "\x1b";

struct Session {
  RunResult run;
  std::string folder;
  std::vector<std::string> frames;  // the lines of frames.tsv
};

// Leaves the folder in place, because callers still open the PNGs after the run; each of them
// removes it when done.
Session Record(const std::string& input) {
  Session session;
  session.folder = MakeTempFolder();
  session.run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", session.folder + "/rec"}}, input);
  session.frames = ReadLines(session.folder + "/rec/frames.tsv");
  return session;
}

TEST(Program, RecordsEachFrameOnAlternatePagesAsPalettePngs) {
  const Session session = Record(kRight + kEscape);
  ASSERT_EQ(session.run.status, 0) << session.run.errors;
  // The start-up frame on page 0, then one frame for the arrow on page 1; Escape adds none.
  EXPECT_EQ(session.frames, (std::vector<std::string>{"000001\t0", "000002\t1"}));
  for (const char* name : {"frame-000001.png", "frame-000002.png"}) {
    PngImage image;
    std::string error;
    ASSERT_TRUE(ReadPng(session.folder + "/rec/" + name, image, error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 350);
    ASSERT_EQ(image.palette.size(), 16u);
    // Entry 0 shows light grey: the program's background colour.
    EXPECT_EQ(image.palette[0], 0xAAAAAAu);
    EXPECT_EQ(image.palette[1], 0x0000AAu);
    EXPECT_EQ(image.palette[9], 0x5555FFu);
    EXPECT_EQ(image.palette[15], 0xFFFFFFu);
    EXPECT_TRUE(image.hasPhys);
    // 48 by 35 pixels cover equal lengths: 640/48 is 13.33 and 350/35 is 10, so the picture
    // displays at 4:3.
    EXPECT_EQ(image.physX, 48u);
    EXPECT_EQ(image.physY, 35u);
    // Pixels are palette indices, so 16 or more would point past the palette. ASSERT stops at the
    // first bad one instead of reporting up to 224,000.
    for (uint8_t pixel : image.pixels) ASSERT_LT(pixel, 16);
  }
  EXPECT_FALSE(fs::exists(session.folder + "/rec/frame-000003.png"));
  fs::remove_all(session.folder);
}

struct FrameCase {
  std::string name;
  std::string input;
  size_t frames;  // the start-up frame included
};

std::string AllHighCodes() {
  std::string codes;
  for (int code = 128; code <= 255; ++code) codes += static_cast<char>(code);
  return codes;
}

// 256 pairs, 512 codes. One pair is 0 then 27, which must count as an extended key and not as
// Escape, or the session would end early.
std::string EveryExtendedKey() {
  std::string codes;
  for (int scan = 0; scan <= 255; ++scan) {
    codes += '\0';
    codes += static_cast<char>(scan);
  }
  return codes;
}

TEST(Program, OnlyExtendedKeysAndSpaceDrawFrames) {
  // Counts are the start-up frame plus one per drawing key: three spaces give 4, 256 extended keys
  // give 257.
  const std::vector<FrameCase> cases = {
      {"end of input leaves like Escape", "", 1},
      {"digits select, drawing nothing", "1232113", 1},
      {"plain K and M turn nothing", "KMkm", 1},
      {"codes 128 to 255 are ignored", AllHighCodes(), 1},
      {"other characters are ignored", "abc\r\n\t\b", 1},
      {"every space draws", "   ", 4},
      {"every extended key draws once", EveryExtendedKey(), 257},
      {"nothing behind Escape", kEscape + kRight + "  ", 1},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Session session = Record(c.input);
    EXPECT_EQ(session.run.status, 0) << session.run.errors;
    ASSERT_EQ(session.frames.size(), c.frames);
    for (size_t i = 0; i < session.frames.size(); ++i) {
      char expected[48];
      // Numbers start at 1 and pages at 0: i = 256 gives 000257 and page 0.
      std::snprintf(expected, sizeof expected, "%06zu\t%zu", i + 1, i % 2);
      EXPECT_EQ(session.frames[i], expected);
    }
    fs::remove_all(session.folder);
  }
}

TEST(Program, ReadsNothingBehindTheEscape) {
  const std::string input = "1" + kRight + kEscape + kRight + "more keys";
  const Session session = Record(input);
  EXPECT_EQ(session.run.status, 0);
  // One code for the digit, two for the arrow and one for Escape; reading ahead would raise the
  // count.
  EXPECT_EQ(session.run.inputRead, 4);
  fs::remove_all(session.folder);
}

TEST(Program, WritesTheScreenshotOfThePageOnView) {
  const std::string folder = MakeTempFolder();
  const RunResult run =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", folder + "/shot.png"}}, " ");
  ASSERT_EQ(run.status, 0) << run.errors;
  PngImage image;
  std::string error;
  ASSERT_TRUE(ReadPng(folder + "/shot.png", image, error)) << error;
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 350);
  EXPECT_EQ(image.colourType, 3);
  EXPECT_EQ(run.errors, "");
  fs::remove_all(folder);
}

TEST(Program, ABadVideoSettingIsOneLineAndStatusTwo) {
  const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "vga"}}, "");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("ARMSIM_VIDEO"), std::string::npos);
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
}

// A long seeded session: every plain code but Escape, every extended key,
// and more codes at random up to `length` in all, mostly the keys that move
// the arm. Built with the sanitizers, this is what they watch the program run.
std::string LongSession(size_t length) {
  // The fixed seed repeats the session from run to run, though std::shuffle may order it
  // differently under another standard library.
  std::mt19937 random(4711);
  auto in = [&](uint32_t lo, uint32_t hi) { return lo + random() % (hi - lo + 1); };
  // Each entry is a whole key, so the shuffle cannot part a 0 from its scan code.
  std::vector<std::string> keys;
  for (int code = 1; code <= 255; ++code) {
    if (code != 27) keys.emplace_back(1, static_cast<char>(code));
  }
  for (int scan = 0; scan <= 255; ++scan) keys.push_back(std::string(1, '\0') + static_cast<char>(scan));
  const std::string moves[] = {kRight, std::string("\x00\x4b", 2), "1", "2", "3", " "};
  size_t codes = 0;
  // The fixed keys come to 254 + 512 = 766 codes; a shorter length adds no random ones.
  for (const std::string& key : keys) codes += key.size();
  // The last key may have two codes where one was wanted, so the total can pass the length by one.
  while (codes < length) {
    std::string key;
    if (in(0, 9) < 7) {
      key = moves[in(0, 5)];
    } else if (in(0, 1) == 0) {
      key = std::string(1, '\0') + static_cast<char>(in(0, 255));
    } else {
      key = std::string(1, static_cast<char>(in(1, 255)));
      // A plain Escape here would end the session wherever the shuffle put it.
      if (key[0] == 27) key = "Q";
    }
    codes += key.size();
    keys.push_back(key);
  }
  std::shuffle(keys.begin(), keys.end(), random);
  std::string input;
  for (const std::string& key : keys) input += key;
  return input + kEscape;
}

TEST(Program, RunsALongRandomSessionToItsEscape) {
  // A hundred thousand codes in the test suite; `./build.sh soak` sets more.
  const int64_t length = SoakCount("ARMSIM_TEST_SESSION_KEYS", 100000);
  ASSERT_GT(length, 0) << "ARMSIM_TEST_SESSION_KEYS must be a positive whole number";
  const std::string input = LongSession(static_cast<size_t>(length));
  // At least the requested length, plus the closing Escape.
  ASSERT_GT(input.size(), static_cast<size_t>(length));
  std::cout << "a session of " << input.size() << " key codes, the final Escape included\n";
  const std::string folder = MakeTempFolder();
  const RunResult run =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_SCREENSHOT", folder + "/shot.png"}}, input);
  EXPECT_EQ(run.status, 0) << run.errors.substr(0, 4000);
  EXPECT_EQ(run.errors, "");
  // The Escape at the end, and only that one, ended it.
  EXPECT_EQ(run.inputRead, static_cast<long>(input.size()));
  PngImage image;
  std::string error;
  EXPECT_TRUE(ReadPng(folder + "/shot.png", image, error)) << error;
  fs::remove_all(folder);
}

}  // namespace
