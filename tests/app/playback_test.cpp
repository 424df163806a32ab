// Sessions kept as their keys and played back: the built armsim, headless,
// records every code it reads with its time, and gives exactly the same
// frames when the file is its keyboard.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gif_read.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;

using Settings = std::vector<std::pair<std::string, std::string>>;

// Codes of every kind: joints selected, turned both ways and to no effect,
// the clamp, a digit as the scan code after a 0, letters that are no
// arrows, codes above 127, and keys behind the Escape that are never read.
const std::string kKeys = std::string("1\x00\x4d\x00\x4d" "2\x00\x4b K M \x00" "3\x00\x48\x80\xff" "3\x00\x4d\x1b", 24) + "12 ";

struct Recorded {
  RunResult run;
  std::vector<std::string> frames;  // frames.tsv's lines
  std::vector<std::string> pngs;    // each frame's file
};

Recorded RunHeadless(const std::string& folder, const std::string& name, Settings settings, const std::string& input) {
  settings.push_back({"ARMSIM_VIDEO", "headless"});
  settings.push_back({"ARMSIM_RECORD", folder + "/" + name});
  Recorded recorded;
  recorded.run = RunArmsim(settings, input, folder);
  recorded.frames = ReadLines(folder + "/" + name + "/frames.tsv");
  for (size_t i = 1; i <= recorded.frames.size(); ++i) {
    recorded.pngs.push_back(ReadFile(RecordedFramePath(folder + "/" + name, i)));
  }
  return recorded;
}

// The codes of a session file, in order.
std::string CodesOf(const std::string& path) {
  std::string codes;
  for (const std::string& line : ReadLines(path)) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    codes += static_cast<char>(std::stoi(line.substr(line.find(' ') + 1)));
  }
  return codes;
}

class Playback : public testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }
  std::string folder_ = MakeTempFolder();
};

TEST_F(Playback, ASessionPlayedFromItsKeysGivesTheSameFrames) {
  const Recorded typed = RunHeadless(folder_, "typed", {{"ARMSIM_RECORD_KEYS", folder_ + "/session.keys"}}, kKeys);
  ASSERT_EQ(typed.run.status, 0) << typed.run.errors;
  // Every code read, the Escape the last of them.
  EXPECT_EQ(CodesOf(folder_ + "/session.keys"), kKeys.substr(0, kKeys.find('\x1b') + 1));
  ASSERT_GT(typed.frames.size(), 8u);

  const Recorded played = RunHeadless(folder_, "played", {{"ARMSIM_PLAY", folder_ + "/session.keys"}}, "");
  ASSERT_EQ(played.run.status, 0) << played.run.errors;
  EXPECT_EQ(played.frames, typed.frames);
  ASSERT_EQ(played.pngs.size(), typed.pngs.size());
  for (size_t i = 0; i < typed.pngs.size(); ++i) EXPECT_EQ(played.pngs[i], typed.pngs[i]) << "frame " << i + 1;
}

// The file is the keyboard: standard input is left unread, and the end of
// the file ends the session as Escape does; or the keyboard takes over.
TEST_F(Playback, TheEndOfTheFileEndsTheSessionOrHandsOverToTheKeyboard) {
  WriteFile(folder_ + "/part.keys", "armsim-session 1\n0 49\n10 0\n10 77\n20 32\nend\n");
  const std::string more = std::string("\x00\x4d 2\x00\x4b\x1b", 7);

  const Recorded ended = RunHeadless(folder_, "ended", {{"ARMSIM_PLAY", folder_ + "/part.keys"}}, more);
  ASSERT_EQ(ended.run.status, 0) << ended.run.errors;
  EXPECT_EQ(ended.run.inputRead, 0);
  EXPECT_EQ(ended.frames.size(), 3u);

  const Recorded continued = RunHeadless(folder_, "continued",
                                 {{"ARMSIM_PLAY", folder_ + "/part.keys"},
                                  {"ARMSIM_PLAY_THEN", "keyboard"},
                                  {"ARMSIM_RECORD_KEYS", folder_ + "/whole.keys"}},
                                 more);
  ASSERT_EQ(continued.run.status, 0) << continued.run.errors;
  const Recorded typed = RunHeadless(folder_, "typed", {}, std::string("1\x00\x4d ", 4) + more);
  EXPECT_EQ(continued.frames, typed.frames);
  EXPECT_EQ(continued.pngs, typed.pngs);
  // The session file of the whole: the played keys at their times, then the
  // typed ones, never earlier.
  EXPECT_EQ(CodesOf(folder_ + "/whole.keys"), std::string("1\x00\x4d ", 4) + more);
  const std::vector<std::string> lines = ReadLines(folder_ + "/whole.keys");
  long last = 0;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    const long ms = std::stol(line);
    EXPECT_GE(ms, last) << line;
    last = ms;
  }
  EXPECT_GE(last, 20);
}

// A file that armsim recorded ends with the Escape that ended its session,
// however it ended. Where the keyboard takes over, that Escape is not
// played: the session goes on from where it stood. Any other last key, an
// Escape that is an extended key's scan code too, is played.
TEST_F(Playback, TheKeyboardTakesOverFromWhereARecordedSessionStood) {
  struct Case {
    const char* name;
    std::string typed;  // armsim records the file from these codes, where any
    std::string text;   // else the file is this text
    std::string played;  // the codes the file's keys give, before the keyboard's
  };
  const Case cases[] = {
      {"recorded, left with Escape", std::string("1\x00\x4d \x1b", 5), "", std::string("1\x00\x4d ", 4)},
      {"recorded, ended by the end of its input", std::string("2\x00\x4b\x00\x4b", 5), "",
       std::string("2\x00\x4b\x00\x4b", 5)},
      {"written by hand, no key but the Escape", "", "armsim-session 1\n5 27\nend\n", ""},
      {"written by hand, an Escape as the scan code of an extended key", "",
       "armsim-session 1\n0 32\n10 0\n10 27\nend\n", std::string(" \x00\x1b", 3)},
  };
  const std::string more = std::string("\x00\x4d" "3\x00\x4b\x1b", 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string keys = folder_ + "/recorded.keys";
    if (c.typed.empty()) {
      WriteFile(keys, c.text);
    } else {
      const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD_KEYS", keys}}, c.typed);
      ASSERT_EQ(run.status, 0) << run.errors;
    }
    ASSERT_EQ(CodesOf(keys).back(), '\x1b');

    const Recorded continued = RunHeadless(
        folder_, "continued",
        {{"ARMSIM_PLAY", keys}, {"ARMSIM_PLAY_THEN", "keyboard"}, {"ARMSIM_RECORD_KEYS", folder_ + "/whole.keys"}},
        more);
    ASSERT_EQ(continued.run.status, 0) << continued.run.errors;
    EXPECT_EQ(continued.run.inputRead, static_cast<long>(more.size()));
    EXPECT_EQ(CodesOf(folder_ + "/whole.keys"), c.played + more);
    const Recorded typed = RunHeadless(folder_, "typed", {}, c.played + more);
    EXPECT_EQ(continued.frames, typed.frames);
    EXPECT_TRUE(continued.pngs == typed.pngs) << "the frames' pictures differ from those the codes draw typed";
    for (const char* name : {"/recorded.keys", "/whole.keys", "/continued", "/typed"}) fs::remove_all(folder_ + name);
  }
}

// A GIF made while a session plays has the session's own delays, whatever
// the pace it is played at: frame for frame and byte for byte the same.
TEST_F(Playback, AGifOfAPlayedSessionHasTheRecordedDelaysAtAnyPace) {
  WriteFile(folder_ + "/timed.keys",
            "armsim-session 1\n0 51\n120 0\n120 77\n370 0\n370 77\n375 32\n905 27\nend\n");
  std::vector<std::string> gifs;
  for (const char* speed : {"0", "1", "4"}) {
    const std::string gif = folder_ + "/at-" + speed + ".gif";
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"},
                                     {"ARMSIM_PLAY", folder_ + "/timed.keys"},
                                     {"ARMSIM_PLAY_SPEED", speed},
                                     {"ARMSIM_RECORD", gif}},
                                    "");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.status, 0) << run.errors;
    // At its pace the session cannot end before its last key's time.
    if (std::string(speed) == "1") {
      EXPECT_GE(took, std::chrono::milliseconds(905));
    }
    GifRecording recording;
    std::string error;
    ASSERT_TRUE(ReadGif(gif, recording, error)) << error;
    std::vector<int> delays;
    for (const GifFrame& frame : recording.frames) delays.push_back(frame.delay);
    // Hundredths of a second from each frame's key to the next one's: 0,
    // 120, 370, 375, then the Escape at 905.
    EXPECT_EQ(delays, (std::vector<int>{12, 25, 1, 53})) << speed;
    gifs.push_back(ReadFile(gif));
  }
  EXPECT_EQ(gifs[1], gifs[0]);
  EXPECT_EQ(gifs[2], gifs[0]);
}

// The README's picture is kept beside the session it was made from: played
// back, the session makes the very same GIF, byte for byte.
TEST_F(Playback, TheReadmesPictureIsWhatItsSessionFileMakes) {
  const std::string docs = std::string(ARMSIM_SOURCE_DIR) + "/docs";
  const RunResult run = RunArmsim(
      {{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_PLAY", docs + "/session.keys"}, {"ARMSIM_RECORD", folder_ + "/made.gif"}},
      "");
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string made = ReadFile(folder_ + "/made.gif");
  EXPECT_FALSE(made.empty());
  EXPECT_TRUE(made == ReadFile(docs + "/session.gif"))
      << "docs/session.gif is not what docs/session.keys makes: make it again with\n"
         "  ARMSIM_VIDEO=headless ARMSIM_PLAY=docs/session.keys ARMSIM_RECORD=docs/session.gif build/armsim";
}

}  // namespace
