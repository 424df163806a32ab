// The paths a session writes and reads, checked before it begins: settings
// that clash, then, through the built armsim, recordings that would mix two
// sessions or that two sessions would write at once, missing folders, and
// session files that cannot be played.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/session/paths.h"
#include "platform/record/session_io.h"
#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using Variables = std::vector<std::pair<std::string, std::string>>;

// The length is passed because the first byte is zero: built from a plain char pointer, the string
// would end there and be empty, and the sessions would get no key.
const std::string kRight("\x00\x4d", 2);
// The last key of each complete run: it ends the session, so the child exits instead of waiting
// for more input.
const std::string kEscape = "\x1b";
// The exit status for settings that clash, a record folder that already holds a recording, and a
// session file that cannot be played.
constexpr int kBadSetting = 2;
// The exit status for a path the system will not let the session write, and for one that another
// running session is recording to.
constexpr int kWriteFailed = 1;

// Counts newlines, not pieces of text: a message without its closing newline gives 0, so an
// expected 1 means one line, properly ended.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Every file and folder under `folder`, with a digest of each file's bytes.
std::vector<std::pair<std::string, size_t>> Contents(const std::string& folder) {
  std::vector<std::pair<std::string, size_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    // What is not a regular file gets 0 and is not opened, so a folder counts by its name alone.
    // The hashes are compared within this one process, which is as far as std::hash promises equal
    // results.
    files.emplace_back(path, entry.is_regular_file() ? std::hash<std::string>{}(ReadFile(path)) : 0);
  }
  // The directory iterator gives no fixed order. Sorted by path, two snapshots of an unchanged
  // folder compare equal with ==.
  std::sort(files.begin(), files.end());
  return files;
}

// gtest builds a new fixture object for each test, so each has a temporary folder of its own. The
// runs of armsim get that folder too, and their relative paths are looked up in it: x.GIF in a
// setting is At("x.GIF") in the checks.
class Paths : public testing::Test {
 protected:
  // Runs even after an ASSERT has ended the test early. remove_all deletes a symbolic link itself
  // and not what it points to, so the links made below do no harm here.
  void TearDown() override { fs::remove_all(folder_); }
  // Joins the text and tidies nothing, so a trailing slash or a ".." in the name reaches the code
  // under test as written.
  std::string At(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_ = MakeTempFolder();
};

// ---------------------------------------------------------------------------
// Settings that clash

TEST_F(Paths, SettingsThatCannotAllHoldAreRefusedNamingBoth) {
  WriteFile(At("shot.png"), "");
  // The link's name ends in .gif, which a recording may have, while the file it leads to is
  // shot.png. The clash shows only once the link is followed.
  fs::create_symlink(At("shot.png"), At("link.gif"));
  // A hard link has no target to follow: both names are equally the file's own, so comparing
  // resolved paths finds two different ones. Only the file's identity on disk tells that they are
  // the same.
  fs::create_hard_link(At("shot.png"), At("hard.keys"));
  fs::create_directory(At("rec"));
  fs::create_directory_symlink(At("rec"), At("rec-link"));
  struct Case {
    const char* name;
    Settings settings;
    // Each of these must occur somewhere in the message; their order and the words around them are
    // left free.
    std::vector<const char*> named;  // in the message
  };
  // Starts from default settings, so a case differs from them just in what its lambda sets. The
  // lambda is called at once, while what it captured by reference is still alive.
  const auto with = [](std::function<void(Settings&)> set) {
    Settings settings;
    set(settings);
    return settings;
  };
  // The cases go from one path given twice, through other spellings and links to the same file, to
  // one path lying beneath another, names the recording itself writes, and at last extensions that
  // are refused for one setting alone.
  const std::vector<Case> cases = {
      {"the GIF and the screenshot", with([&](Settings& s) { s.recordDir = s.screenshotFile = At("same.gif"); }),
       {"ARMSIM_RECORD", "ARMSIM_SCREENSHOT"}},
      {"the record folder and the screenshot",
       with([&](Settings& s) { s.recordDir = s.screenshotFile = At("same.png"); }),
       {"ARMSIM_RECORD", "ARMSIM_SCREENSHOT"}},
      {"the same file written two ways",
       with([&](Settings& s) {
         s.recordDir = At("x.gif");
         // The folder sub is never made: "." drops out and "sub/.." cancels, leaving x.gif in the
         // test's folder. The comparison must reach that without needing sub on disk.
         s.screenshotFile = folder_ + "/./sub/../x.gif";
       }),
       {"ARMSIM_RECORD", "ARMSIM_SCREENSHOT"}},
      {"a folder named with a slash after it",
       with([&](Settings& s) {
         // As filesystem paths "rec/" and "rec" are unequal, since the first ends in an empty
         // component. The slash has to be disregarded for the clash to be seen.
         s.recordDir = At("rec/");
         s.recordKeysFile = At("rec");
       }),
       {"ARMSIM_RECORD", "ARMSIM_RECORD_KEYS"}},
      {"through a link", with([&](Settings& s) { s.recordDir = At("link.gif"), s.screenshotFile = At("shot.png"); }),
       {"ARMSIM_RECORD", "ARMSIM_SCREENSHOT"}},
      {"a file still to be made, through a link to its folder",
       with([&](Settings& s) {
         // new.gif does not exist, so it cannot be resolved or identified itself; its folder can.
         // rec-link leads to rec, and rec/../rec is rec as well, so both settings mean
         // rec/new.gif.
         s.recordDir = At("rec-link/new.gif");
         s.screenshotFile = At("rec/../rec/new.gif");
       }),
       {"ARMSIM_RECORD", "ARMSIM_SCREENSHOT"}},
      {"through a hard link",
       with([&](Settings& s) {
         // Both names exist and neither is a symbolic link; see the hard link made above.
         s.recordKeysFile = At("hard.keys");
         s.screenshotFile = At("shot.png");
       }),
       {"ARMSIM_SCREENSHOT", "ARMSIM_RECORD_KEYS"}},
      {"the played file recorded over",
       with([&](Settings& s) { s.playFile = s.recordKeysFile = At("session.keys"); }),
       {"ARMSIM_RECORD_KEYS", "ARMSIM_PLAY"}},
      {"the played file as the screenshot",
       with([&](Settings& s) { s.playFile = s.screenshotFile = At("session.png"); }),
       {"ARMSIM_SCREENSHOT", "ARMSIM_PLAY"}},
      {"a screenshot inside the GIF",
       with([&](Settings& s) {
         // Neither path exists yet, so the clash has to come from the names: x.gif would have to
         // be a file for the recording and a folder for the screenshot.
         s.recordDir = At("x.gif");
         s.screenshotFile = At("x.gif/last.png");
       }),
       {"ARMSIM_RECORD", "ARMSIM_SCREENSHOT"}},
      {"the record folder inside the screenshot",
       with([&](Settings& s) {
         // The same nesting the other way round: here the screenshot's file would have to be the
         // folder above the recording.
         s.recordDir = At("last.png/rec");
         s.screenshotFile = At("last.png");
       }),
       {"ARMSIM_RECORD", "ARMSIM_SCREENSHOT"}},
      {"a screenshot as the frame log",
       with([&](Settings& s) {
         // A screenshot may lie in the record folder, as the next test shows, but not under the
         // name of the log that the recording writes there.
         s.recordDir = At("rec");
         s.screenshotFile = At("rec/frames.tsv");
       }),
       {"ARMSIM_RECORD", "ARMSIM_SCREENSHOT"}},
      {"the session file as a frame",
       with([&](Settings& s) {
         // A frame is named by its number in six digits, so this is where the second frame would
         // go. It is refused though no such file exists yet.
         s.recordDir = At("rec");
         s.recordKeysFile = At("rec/frame-000002.png");
       }),
       {"ARMSIM_RECORD", "ARMSIM_RECORD_KEYS"}},
      {"a screenshot in JPEG", with([](Settings& s) { s.screenshotFile = "shot.jpg"; }), {"ARMSIM_SCREENSHOT"}},
      {"a screenshot in JPEG, in capitals", with([](Settings& s) { s.screenshotFile = "SHOT.JPEG"; }),
       {"ARMSIM_SCREENSHOT"}},
      {"a screenshot as a GIF", with([](Settings& s) { s.screenshotFile = "out/shot.Gif"; }),
       {"ARMSIM_SCREENSHOT"}},
      {"a screenshot in WebP", with([](Settings& s) { s.screenshotFile = "shot.webp"; }), {"ARMSIM_SCREENSHOT"}},
      // A recording is a folder of PNGs or a GIF: any other format named
      // would be made a folder of that name.
      {"a recording named as a PNG", with([](Settings& s) { s.recordDir = "r.png"; }),
       {"ARMSIM_RECORD=r.png", ".gif", "ARMSIM_SCREENSHOT"}},
      {"a recording named as a JPEG, in capitals", with([](Settings& s) { s.recordDir = "out/R.JPG"; }),
       {"ARMSIM_RECORD=out/R.JPG", ".jpg"}},
      {"a recording named as a video", with([](Settings& s) { s.recordDir = "session.mp4"; }),
       {"ARMSIM_RECORD", ".mp4"}},
      {"a recording named as a session file", with([](Settings& s) { s.recordDir = "today.keys"; }),
       {"ARMSIM_RECORD", "ARMSIM_RECORD_KEYS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(platform::PathsAgree(c.settings, error));
    for (const char* variable : c.named) EXPECT_NE(error.find(variable), std::string::npos) << error;
    // The message holds no newline of its own. The runs of the built program below expect exactly
    // one on the error output.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// The other side of the test above: near misses that a check grown too strict would refuse.
TEST_F(Paths, SettingsThatCanAllHoldAreTaken) {
  fs::create_directory(At("rec"));
  const auto with = [](std::function<void(Settings&)> set) {
    Settings settings;
    set(settings);
    return settings;
  };
  // The extension counts only in the last part of a path: out/.jpg/shot has its dot in a folder's
  // name. A trailing slash, as in r.png/, marks a folder whatever the name ends in.
  const std::vector<std::pair<const char*, Settings>> cases = {
      {"nothing", Settings{}},
      {"the screenshot and the session file inside the record folder",
       with([&](Settings& s) {
         // Four paths share one folder without a clash, because none of the files inside has the
         // name of the log or of a frame.
         s.recordDir = At("rec");
         s.screenshotFile = At("rec/last.png");
         s.recordKeysFile = At("rec/session.keys");
         s.playFile = At("rec/earlier.keys");
       })},
      {"deeper inside the record folder",
       with([&](Settings& s) {
         s.recordDir = At("rec");
         s.screenshotFile = At("rec/frames.tsv/last.png");
       })},
      {"a screenshot named as the GIF with more after it",
       with([&](Settings& s) {
         // The text begins with x.gif, yet the file lies beside it and not beneath it. A
         // comparison by prefix must end at a separator to tell the two apart.
         s.recordDir = At("x.gif");
         s.screenshotFile = At("x.gif.png");
       })},
      {"a screenshot in PNG, in capitals", with([](Settings& s) { s.screenshotFile = "Shot.PNG"; })},
      {"a screenshot with another extension", with([](Settings& s) { s.screenshotFile = "shot.2024-05-01"; })},
      {"a screenshot with no extension", with([](Settings& s) { s.screenshotFile = "out/.jpg/shot"; })},
      {"a record folder with a dot in its name", with([](Settings& s) { s.recordDir = "rec.2027-01-02"; })},
      {"a record folder inside a folder named as a PNG", with([](Settings& s) { s.recordDir = "r.png/rec"; })},
      {"a record folder named as a PNG, said to be a folder", with([](Settings& s) { s.recordDir = "r.png/"; })},
      {"a GIF in capitals", with([](Settings& s) { s.recordDir = "x.GIF"; })},
  };
  for (const auto& [name, settings] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_TRUE(platform::PathsAgree(settings, error)) << error;
  }
}

// ---------------------------------------------------------------------------
// Through the built armsim

TEST_F(Paths, ClashesAreBadSettingsFoundBeforeTheSessionBegins) {
  struct Case {
    const char* name;
    Variables settings;
  };
  // A few of the clashes again, now as variables given to a real process, to show that the check
  // runs first and sets the exit status.
  const std::vector<Case> cases = {
      {"the same path twice", {{"ARMSIM_RECORD", "x.gif"}, {"ARMSIM_SCREENSHOT", "x.gif"}}},
      {"the same path in capitals", {{"ARMSIM_RECORD", "x.GIF"}, {"ARMSIM_SCREENSHOT", "x.GIF"}}},
      {"a screenshot in JPEG", {{"ARMSIM_SCREENSHOT", "shot.jpg"}}},
      {"a recording named as a PNG", {{"ARMSIM_RECORD", "r.png"}}},
      {"a screenshot as the frame log", {{"ARMSIM_RECORD", "rec"}, {"ARMSIM_SCREENSHOT", "rec/frames.tsv"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the case is const and the screen still has to be added.
    Variables settings = c.settings;
    settings.emplace_back("ARMSIM_VIDEO", "headless");
    const RunResult run = RunArmsim(settings, kRight + kEscape, folder_);
    EXPECT_EQ(run.status, kBadSetting) << run.errors;
    EXPECT_EQ(Lines(run.errors), 1) << run.errors;
    // Keys were waiting on the input, so zero bytes read shows that the refusal came before the
    // session took any.
    EXPECT_EQ(run.inputRead, 0);
    // This test puts nothing in its folder beforehand, so a single file or folder left by a
    // refused run shows here.
    EXPECT_TRUE(fs::is_empty(folder_)) << "nothing made";
  }
}

TEST_F(Paths, AGifNamedInCapitalsIsAGif) {
  const RunResult run =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "x.GIF"}}, kRight + kEscape, folder_);
  ASSERT_EQ(run.status, 0) << run.errors;
  // Were the extension compared by exact case, x.GIF would be taken as the name of a record
  // folder.
  ASSERT_TRUE(fs::is_regular_file(At("x.GIF")));
  GifRecording gif;
  std::string error;
  ASSERT_TRUE(ReadGif(At("x.GIF"), gif, error)) << error;
  EXPECT_TRUE(gif.complete);
  // One frame for the opening picture and one for the key to the right; Escape adds none.
  EXPECT_EQ(gif.frames.size(), 2u);
}

TEST_F(Paths, MissingFoldersAreMadeForEveryPathAlike) {
  const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"},
                                   {"ARMSIM_RECORD", "a/b/session.gif"},
                                   {"ARMSIM_SCREENSHOT", "c/d/last.png"},
                                   {"ARMSIM_RECORD_KEYS", "e/f/session.keys"}},
                                  kRight + kEscape, folder_);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  GifRecording gif;
  std::string error;
  ASSERT_TRUE(ReadGif(At("a/b/session.gif"), gif, error)) << error;
  EXPECT_EQ(gif.frames.size(), 2u);
  PngImage shot;
  EXPECT_TRUE(ReadPng(At("c/d/last.png"), shot, error)) << error;
  std::vector<platform::SessionKey> keys;
  EXPECT_TRUE(platform::ReadSessionFile(At("e/f/session.keys"), keys, error)) << error;

  // A record folder is itself made along with the folders above it, whereas for a GIF just the
  // folders above are made.
  const RunResult folders = RunArmsim(
      {{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "g/h/rec"}}, kRight + kEscape, folder_);
  ASSERT_EQ(folders.status, 0) << folders.errors;
  // The log has one line for each frame: the opening one and the one after the key.
  EXPECT_EQ(ReadLines(At("g/h/rec/frames.tsv")).size(), 2u);
}

TEST_F(Paths, AScreenshotInsideTheRecordFolderThatIsStillToBeMade) {
  // The folder session is both the recording itself and the parent of the screenshot, and it does
  // not exist yet. Making it for one setting must not get in the way of the other.
  const RunResult run = RunArmsim(
      {{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "session"}, {"ARMSIM_SCREENSHOT", "session/last.png"}},
      kRight + kEscape, folder_);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(ReadLines(At("session/frames.tsv")), (std::vector<std::string>{"000001\t0", "000002\t1"}));
  PngImage shot;
  std::string error;
  EXPECT_TRUE(ReadPng(At("session/last.png"), shot, error)) << error;
}

TEST_F(Paths, PathsThatCannotBeWrittenAreFoundBeforeTheSessionInTheSystemsWords) {
  // A plain file where a path needs a folder, and on the next line a folder where a path needs a
  // file: the two ways the cases below fail.
  WriteFile(At("plain"), "a file");
  fs::create_directory(At("folder.keys"));
  struct Case {
    const char* name;
    Variables settings;
    std::string named;
    // The system's own text for the error, as strerror gives it for ENOTDIR and EISDIR.
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a session file under a file", {{"ARMSIM_RECORD_KEYS", "plain/s.keys"}}, "plain/s.keys", "Not a directory"},
      {"a session file where a folder is", {{"ARMSIM_RECORD_KEYS", "folder.keys"}}, "folder.keys", "Is a directory"},
      {"a GIF deep under a file", {{"ARMSIM_RECORD", "plain/a/b.gif"}}, "plain/a/b.gif", "Not a directory"},
      {"a record folder where a file is", {{"ARMSIM_RECORD", "plain"}}, "plain", "Not a directory"},
      // The record folder is checked first, and neither is made.
      {"both", {{"ARMSIM_RECORD", "plain/rec"}, {"ARMSIM_SCREENSHOT", "rec2/shot.png"}}, "plain/rec", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variables settings = c.settings;
    settings.emplace_back("ARMSIM_VIDEO", "headless");
    // Taken anew for each case, because the folder already holds the test's own entries and cannot
    // be checked for being empty.
    const auto before = Contents(folder_);
    const RunResult run = RunArmsim(settings, kRight + kEscape, folder_);
    EXPECT_EQ(run.status, kWriteFailed) << run.errors;
    EXPECT_EQ(Lines(run.errors), 1) << run.errors;
    EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    EXPECT_EQ(run.inputRead, 0);
    // Also catches folders made on the way to a path that then failed, such as rec2 in the last
    // case.
    EXPECT_EQ(Contents(folder_), before);
  }
}

// ---------------------------------------------------------------------------
// A recording never mixes two sessions

TEST_F(Paths, ARecordFolderThatHoldsARecordingIsRefusedAndKept) {
  // An earlier session of 16 frames.
  std::string keys;
  // Fifteen keys, each adding a frame to the opening one, give the 16 frames that the message must
  // count.
  for (int i = 0; i < 15; ++i) keys += kRight;
  const RunResult earlier =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "reuse"}}, keys + kEscape, folder_);
  ASSERT_EQ(earlier.status, 0) << earlier.errors;
  ASSERT_EQ(ReadLines(At("reuse/frames.tsv")).size(), 16u);
  fs::create_directory(At("log-only"));
  // An empty log is enough to count as a recording, even with no frame beside it.
  WriteFile(At("log-only/frames.tsv"), "");
  fs::create_directory(At("frame-only"));
  // A frame is known by its name alone; the contents are not looked at, and the number need not
  // start from 1.
  WriteFile(At("frame-only/frame-000007.png"), "not even a PNG");
  struct Case {
    const char* folder;
    const char* found;  // named in the message
  };
  for (const Case& c : {Case{"reuse", "frames.tsv and 16 frames"}, Case{"log-only", "frames.tsv"},
                        Case{"frame-only", "1 frame"}}) {
    SCOPED_TRACE(c.folder);
    const auto before = Contents(folder_);
    const RunResult run =
        RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", c.folder}}, kEscape, folder_);
    EXPECT_EQ(run.status, kBadSetting) << run.errors;
    EXPECT_EQ(Lines(run.errors), 1) << run.errors;
    // The closing bracket right after the found text makes the match exact: for log-only,
    // "frames.tsv and 0 frames" would fail.
    EXPECT_NE(run.errors.find(std::string(c.folder) + " already holds a recording (" + c.found + ")"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("name a new or empty folder"), std::string::npos) << run.errors;
    EXPECT_EQ(run.inputRead, 0);
    // For reuse this compares the digests of the log and all 16 frames, so a file rewritten under
    // its old name is caught too.
    EXPECT_EQ(Contents(folder_), before) << "nothing deleted or changed";
  }
}

TEST_F(Paths, ARecordFolderWithOtherFilesIsRecordedInto) {
  // What a session leaves in its folder besides the recording, and names
  // that only look like a frame's.
  fs::create_directory(At("rec"));
  WriteFile(At("rec/last.png"), "an earlier screenshot");
  WriteFile(At("rec/session.keys"), "an earlier session file");
  // Begins like a frame's name but has no number, so it does not count as one.
  WriteFile(At("rec/frame-old.png"), "");
  // Exactly a frame's name, but a folder, which does not count either. The run records one frame,
  // number 1, and so never needs this name.
  fs::create_directories(At("rec/frame-000009.png"));
  const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", "rec"}}, kEscape, folder_);
  ASSERT_EQ(run.status, 0) << run.errors;
  // Escape is the only key sent, so just the opening frame is logged.
  EXPECT_EQ(ReadLines(At("rec/frames.tsv")), std::vector<std::string>{"000001\t0"});
  EXPECT_EQ(ReadFile(At("rec/last.png")), "an earlier screenshot");
}

// The first session recording, and its keys from the test; a second one on
// the same paths is refused before it begins and leaves the first's alone.
struct TwoSessions {
  Variables settings;
  // Whether the first session has shown its first frames: whatever it
  // records then is there.
  std::function<bool()> recorded;
  // Checks what the first session left once it has ended.
  std::function<void()> check;
};

// Holds the first session open while the second tries the same paths, then lets the first finish
// and checks its recording. An ASSERT that fails here leaves this function only, not the test that
// called it.
void RunTwoSessions(const std::string& folder, const TwoSessions& two) {
  Variables settings = two.settings;
  settings.emplace_back("ARMSIM_VIDEO", "headless");
  Process first = StartArmsim(settings, folder);
  ASSERT_TRUE(first.started()) << first.failure();
  // No Escape yet: the first session must still be running, with its paths in use, when the second
  // starts.
  ASSERT_TRUE(first.Write(kRight));
  // Up to 500 waits of 10 ms, so about five seconds and whatever the checks themselves take. The
  // second session must not start before the first has really recorded something.
  for (int tries = 0; tries < 500 && !two.recorded(); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(two.recorded());
  const RunResult second = RunArmsim(settings, kRight + kRight + kEscape, folder);
  // Not the bad setting status, although the first session's folder by now holds a log and frames:
  // that another session is using the path has to be found before the folder is judged as an old
  // recording.
  EXPECT_EQ(second.status, kWriteFailed) << second.errors;
  EXPECT_EQ(Lines(second.errors), 1) << second.errors;
  EXPECT_NE(second.errors.find("another armsim"), std::string::npos) << second.errors;
  EXPECT_EQ(second.inputRead, 0);
  // The first goes on to its Escape.
  ASSERT_TRUE(first.Write(kRight + kEscape));
  first.CloseInput();
  // The limit keeps a session that hangs from blocking the test run for good.
  EXPECT_EQ(Describe(first.Wait(std::chrono::seconds(60))), "exited with status 0");
  // Run after the first has exited, so its files are finished and nothing is still writing to
  // them.
  two.check();
}

TEST_F(Paths, ASecondSessionOnTheSameGifIsRefused) {
  const std::string gif = At("same.gif");
  const auto frames = [gif] {
    GifRecording recording;
    std::string error;
    ReadGif(gif, recording, error);
    // The file is read while the first session is still writing it. A GIF caught half written
    // counts as 0, so the wait goes on until a complete one holds both frames.
    return recording.complete ? recording.frames.size() : 0;
  };
  // Three at the end: the opening frame and one for each of the first session's two keys. Any
  // frame from the second session would raise the count or spoil the file.
  RunTwoSessions(folder_, {{{"ARMSIM_RECORD", "same.gif"}}, [&] { return frames() == 2; },
                           [&] { EXPECT_EQ(frames(), 3u); }});
}

TEST_F(Paths, ASecondSessionOnTheSameFolderIsRefused) {
  const std::string log = At("same/frames.tsv");
  RunTwoSessions(folder_, {{{"ARMSIM_RECORD", "same"}}, [&] { return ReadLines(log).size() == 2; },
                           [&] {
                             EXPECT_EQ(ReadLines(log),
                                       (std::vector<std::string>{"000001\t0", "000002\t1", "000003\t0"}));
                             // The log could be right while a stray picture lay beside it, so the
                             // frame after the last is looked for as well.
                             EXPECT_FALSE(fs::exists(At("same/frame-000004.png")));
                           }});
}

TEST_F(Paths, ASecondSessionOnTheSameSessionFileIsRefused) {
  // The session file beside a folder of frames: the second session is
  // refused for the session file, and its frames never begin.
  const std::string keys = At("same.keys");
  // True only if the file can be read to its end as a session. It is also used while the first
  // session is still recording, so the file has to be readable before Escape.
  const auto whole = [keys] {
    std::vector<platform::SessionKey> read;
    std::string error;
    return platform::ReadSessionFile(keys, read, error);
  };
  RunTwoSessions(folder_,
                 {{{"ARMSIM_RECORD_KEYS", "same.keys"}, {"ARMSIM_RECORD", "first"}},
                  [&] { return whole() && ReadLines(At("first/frames.tsv")).size() == 2; },
                  [&] {
                    EXPECT_TRUE(whole());
                    // The opening frame and the first session's two keys; the second session
                    // shares this folder too and must have added no line.
                    EXPECT_EQ(ReadLines(At("first/frames.tsv")).size(), 3u);
                  }});
}

// ---------------------------------------------------------------------------
// Session files that cannot be played

TEST_F(Paths, ASessionFileThatCannotBePlayedIsABadSettingAndNothingIsPlayed) {
  WriteFile(At("cut.keys"), "armsim-session 1\n0 49\n850 0\n");
  // Complete with its "end", so the version is the one thing wrong with it.
  WriteFile(At("v2.keys"), "armsim-session 2\nend\n");
  WriteFile(At("code.keys"), "armsim-session 1\n0 49\n\n10 300\nend\n");
  fs::create_directory(At("folder.keys"));
  // Opening a pipe to read normally blocks until someone opens it to write, and here nobody does.
  // It has to be recognised as no plain file first, or the run would hang.
  ASSERT_EQ(mkfifo(At("pipe.keys").c_str(), 0600), 0);
  struct Case {
    const char* file;
    const char* fault;
  };
  for (const Case& c : {Case{"cut.keys", "line 4: cut short"}, Case{"v2.keys", "line 1: a session file of version 2"},
                        Case{"code.keys", "line 4: a key code outside 0-255"},
                        Case{"missing.keys", "No such file or directory"}, Case{"folder.keys", "not a plain file"},
                        Case{"pipe.keys", "not a plain file"}}) {
    SCOPED_TRACE(c.file);
    const RunResult run = RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_PLAY", c.file}}, kEscape, folder_);
    EXPECT_EQ(run.status, kBadSetting) << run.errors;
    EXPECT_EQ(Lines(run.errors), 1) << run.errors;
    // The file is named as it was given in the setting, followed by the start of the reason; more
    // may come after it.
    EXPECT_NE(run.errors.find(std::string("cannot play ") + c.file + ": " + c.fault), std::string::npos)
        << run.errors;
    EXPECT_EQ(run.inputRead, 0);
  }
}

}  // namespace
