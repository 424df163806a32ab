// Session files: the text format read and written, the reader's limits,
// and the writer that keeps a whole file after every key under its lock.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/keys/key_names.h"
#include "platform/record/session_file.h"
#include "platform/record/session_io.h"
#include "tests/support/processes.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;
using platform::SessionError;
using platform::SessionKey;
using Keys = std::vector<SessionKey>;

const std::string kHeader = "armsim-session 1\n";

// "1", Right, Space, Escape, as a user types them.
const Keys kTyped = {{0, '1'}, {850, 0}, {850, 77}, {1200, ' '}, {1200, ' '}, {3000, 27}};

// ---------------------------------------------------------------------------
// The text

TEST(SessionText, ReadsKeysWithTheirTimes) {
  struct Case {
    const char* name;
    std::string text;
    Keys keys;
  };
  const std::vector<Case> cases = {
      {"no keys", kHeader + "end\n", {}},
      {"keys", kHeader + "0 49\n850 0\n850 77\n3000 27\nend\n", {{0, 49}, {850, 0}, {850, 77}, {3000, 27}}},
      {"comments, blank lines, blanks around",
       kHeader + "# a comment\n\n  0\t49  # 1\n\t\n12 255#no space\n   # indented\nend  # done\n\n# after\n",
       {{0, 49}, {12, 255}}},
      {"CRLF line endings", "armsim-session 1\r\n5 32\r\nend\r\n", {{5, 32}}},
      {"a comment on the first line", "armsim-session 1  # made by hand\n0 0\nend\n", {{0, 0}}},
      {"no newline after the end line", kHeader + "7 8\nend", {{7, 8}}},
      {"leading zeros", kHeader + "0007 000\nend\n", {{7, 0}}},
      {"the latest time and the largest code", kHeader + "999999999999 255\nend\n", {{999'999'999'999, 255}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a key that is in none of the cases: a parser that appended to the caller's list
    // instead of replacing it would fail even on the session without keys.
    Keys keys = {{99, 99}};
    SessionError error;
    ASSERT_TRUE(platform::ParseSession(c.text, keys, error)) << error.line << ": " << error.reason;
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(SessionText, RefusesAFaultyTextWholeWithItsLineAndReason) {
  struct Case {
    const char* name;
    std::string text;
    size_t line;
    const char* reason;  // a part of it
  };
  // The case with a zero byte passes its length, 9, because a std::string made from a plain
  // literal would stop at the zero and lose the rest of the text.
  const std::vector<Case> cases = {
      {"empty", "", 1, "empty"},
      {"another format", "GIF89a\n", 1, "not an armsim session file"},
      {"a name alike", "armsim-sessions 1\nend\n", 1, "not an armsim session file"},
      {"the first line blank", "\narmsim-session 1\nend\n", 1, "not an armsim session file"},
      {"no version", "armsim-session\nend\n", 1, "no version"},
      {"a version in words", "armsim-session one\nend\n", 1, "no version"},
      {"another version", "armsim-session 2\nend\n", 1, "version 2"},
      {"a version of many digits", "armsim-session 100000000000000000000000\nend\n", 1, "another version"},
      {"more words on the first line", "armsim-session 1 2\nend\n", 1, "not an armsim session file"},
      {"nothing after the first line", "armsim-session 1", 1, "cut short"},
      {"no end line", kHeader + "0 49\n850 0\n", 4, "end line is missing"},
      {"no keys and no end line", kHeader, 2, "end line is missing"},
      {"cut in the middle of a key line", kHeader + "0 49\n850 7", 3, "cut short in the middle"},
      {"cut in the middle of the end line", kHeader + "0 49\nen", 3, "cut short in the middle"},
      {"a time alone", kHeader + "850\nend\n", 2, "garbled"},
      {"three numbers", kHeader + "850 0 77\nend\n", 2, "garbled"},
      {"a word", kHeader + "later 0\nend\n", 2, "garbled"},
      {"a sign", kHeader + "-5 0\nend\n", 2, "garbled"},
      {"a code in hex", kHeader + "0 0x4d\nend\n", 2, "garbled"},
      {"a control character", kHeader + "0\x01 4\nend\n", 2, "garbled"},
      {"a lone carriage return", kHeader + "0\r4\nend\n", 2, "garbled"},
      {"a zero byte", kHeader + std::string("0 4\0\nend\n", 9), 2, "garbled"},
      {"a code over 255", kHeader + "0 256\nend\n", 2, "outside 0-255"},
      {"a code of many digits", kHeader + "0 99999999999999999999999\nend\n", 2, "outside 0-255"},
      {"a time too late", kHeader + "1000000000000 0\nend\n", 2, "a time over"},
      {"a time of many digits", kHeader + "99999999999999999999999 0\nend\n", 2, "a time over"},
      {"a time that goes back", kHeader + "10 1\n1500 2\n1499 3\nend\n", 4, "goes back, to 1499 ms after 1500 ms"},
      {"a key after the end line", kHeader + "0 1\nend\n5 2\n", 4, "after the end line"},
      {"two end lines", kHeader + "end\nend\n", 3, "after the end line"},
      {"an end line with more", kHeader + "end now\n", 2, "garbled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not empty at the start, so the check below shows that a refusal clears the list and hands
    // back neither old keys nor those read before the fault.
    Keys keys = {{99, 99}};
    SessionError error;
    EXPECT_FALSE(platform::ParseSession(c.text, keys, error));
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(error.line, c.line) << error.reason;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    EXPECT_EQ(error.reason.find('\n'), std::string::npos);
  }
}

TEST(SessionText, RefusesATextOverTheLimitAsAWhole) {
  // A comment up to the limit, then the end line.
  std::string text = kHeader + "#";
  // The 5 bytes left free are for "\nend\n", which brings the text to exactly the limit. The x's
  // all belong to the comment opened by the "#", so nothing but the length is being tried.
  text.resize(platform::kMaxSessionBytes - 5, 'x');
  text += "\nend\n";
  ASSERT_EQ(text.size(), platform::kMaxSessionBytes);
  Keys keys;
  SessionError error;
  EXPECT_TRUE(platform::ParseSession(text, keys, error)) << error.reason;
  // Goes in just before "\nend\n" and so only makes the comment longer. The text is still well
  // formed and is one byte too long.
  text.insert(text.size() - 5, "x");
  EXPECT_FALSE(platform::ParseSession(text, keys, error));
  EXPECT_EQ(error.line, 0u);
  EXPECT_NE(error.reason.find("64 MiB"), std::string::npos) << error.reason;
}

// Cut anywhere, the file is taken only where it is whole: at the end of its
// end line, with or without the newline.
TEST(SessionText, EveryCutOfAFileIsRefusedButAfterTheEndLine) {
  const std::string text = platform::FormatSession(kTyped, platform::KeyName);
  // The last 4 bytes are "end\n", so this is where the "e" stands. In a text of 100 bytes it is
  // 96, and only the cuts at 99, after "end", and at 100, after the newline, are whole.
  const size_t endLine = text.size() - 4;
  // Runs up to and including text.size(), so that the uncut text is tried too, and starts from the
  // empty one.
  for (size_t n = 0; n <= text.size(); ++n) {
    Keys keys;
    SessionError error;
    const bool whole = n >= endLine + 3;
    ASSERT_EQ(platform::ParseSession(std::string_view(text).substr(0, n), keys, error), whole) << "cut at " << n;
    if (whole) {
      EXPECT_EQ(keys, kTyped);
    }
  }
}

TEST(SessionText, FormatsKeysThatReadBackTheSame) {
  const std::vector<Keys> sessions = {
      {},
      kTyped,
      {{0, 0}, {0, 0}, {0, 0}},  // a 0 whose scan code is 0, then a 0 before nothing
      {{0, 255}, {platform::kMaxSessionMs, 128}},
  };
  for (const Keys& session : sessions) {
    // Names are written as comments, which the reader skips, so a session must read back the same
    // with a namer and without one.
    for (platform::KeyNamer names : {platform::KeyNamer{nullptr}, platform::KeyNamer{platform::KeyName}}) {
      const std::string text = platform::FormatSession(session, names);
      Keys keys;
      SessionError error;
      ASSERT_TRUE(platform::ParseSession(text, keys, error)) << error.line << ": " << error.reason << "\n" << text;
      EXPECT_EQ(keys, session);
    }
  }
}

TEST(SessionText, WithoutNamesHasNoCommentAtAll) {
  // The '#' is among the keys because it also opens a comment: it is written as its code, 35, and
  // so cannot hide the rest of its line.
  const Keys session = {{0, '1'}, {10, 0}, {10, 77}, {20, '#'}, {90, 27}};
  EXPECT_EQ(platform::FormatSession(session), "armsim-session 1\n0 49\n10 0\n10 77\n20 35\n90 27\nend\n");
}

TEST(SessionText, NamesEachKeyBesideItsCode) {
  // A 0 and the code after it are one key, so the name goes beside the second line: 0 then 77 is
  // ArrowRight, while the 0 has no comment. Code 200 has no name, either after a 0 or alone, and
  // gets no comment. For '#', the first "#" opens the comment and the second is the name.
  const Keys session = {{0, '1'}, {10, 0}, {10, 77}, {20, ' '}, {30, 3}, {40, 13}, {50, 0}, {50, 59},
                        {60, 0}, {60, 200}, {70, 200}, {80, '#'}, {90, 27}};
  EXPECT_EQ(platform::FormatSession(session, platform::KeyName),
            std::string(platform::kSessionHeader) +
                "0 49  # 1\n"
                "10 0\n"
                "10 77  # ArrowRight\n"
                "20 32  # Space\n"
                "30 3  # Ctrl+C\n"
                "40 13  # Enter\n"
                "50 0\n"
                "50 59  # F1\n"
                "60 0\n"
                "60 200\n"
                "70 200\n"
                "80 35  # #\n"
                "90 27  # Escape\n"
                "end\n");
}

TEST(SessionText, CutsANameToTheLineAndAtItsLineEnding) {
  char line[platform::kMaxKeyLineBytes];
  const std::string longName(200, 'x');
  // The latest time and the largest code make the longest numbers, and the name alone is 200
  // characters. The name has to give way, so that the line fills the buffer exactly and still ends
  // in its newline.
  const size_t length = platform::FormatKeyLine({platform::kMaxSessionMs, 255}, longName.c_str(), line);
  EXPECT_EQ(length, platform::kMaxKeyLineBytes);
  EXPECT_EQ(line[length - 1], '\n');
  // The buffer is filled while the length argument is worked out. The string copies from it only
  // after both arguments are evaluated, so their order does not matter.
  EXPECT_EQ(std::string(line, platform::FormatKeyLine({5, 6}, "two\nlines", line)), "5 6  # two\n");
}

// ---------------------------------------------------------------------------
// The files

class SessionFile : public testing::Test {
 protected:
  // The writers are locals of the test bodies, so they are destroyed before the folder is removed.
  void TearDown() override { fs::remove_all(folder_); }

  std::string folder_ = MakeTempFolder();
  std::string path_ = folder_ + "/session.keys";
};

// Also called while a writer still holds its lock on the file, so reading must not be refused by
// that lock. A failure is recorded but does not stop the test: the caller then compares whatever
// keys came back.
Keys Read(const std::string& path) {
  Keys keys;
  std::string error;
  EXPECT_TRUE(platform::ReadSessionFile(path, keys, error)) << error;
  return keys;
}

TEST_F(SessionFile, IsWholeAfterEveryKey) {
  platform::SessionWriter writer(platform::KeyName);
  std::string error;
  ASSERT_TRUE(writer.Claim(path_, error)) << error;
  // Claim only takes the file; Begin makes it a session, one that already reads back as whole with
  // no keys.
  ASSERT_TRUE(writer.Begin(error)) << error;
  EXPECT_EQ(Read(path_), Keys{});
  Keys written;
  for (const SessionKey& key : kTyped) {
    ASSERT_TRUE(writer.Add(key, error)) << error;
    written.push_back(key);
    // The reader refuses a file without its end line last, so each Add must put its key ahead of
    // the end line, not after it.
    EXPECT_EQ(Read(path_), written);
  }
  // Written key by key, the file must match byte for byte what FormatSession makes of all the keys
  // at once.
  EXPECT_EQ(ReadFile(path_), platform::FormatSession(kTyped, platform::KeyName));
}

TEST_F(SessionFile, NeverWritesATimeThatGoesBack) {
  platform::SessionWriter writer;
  std::string error;
  ASSERT_TRUE(writer.Claim(path_, error) && writer.Begin(error)) << error;
  // A time earlier than the one before is raised to it, and the key is kept: 400 and -3 both
  // become 500, then 600 is later and stays. Written as they came, the reader would refuse the
  // file.
  for (const SessionKey& key : Keys{{500, 1}, {400, 2}, {-3, 3}, {600, 4}}) ASSERT_TRUE(writer.Add(key, error));
  EXPECT_EQ(Read(path_), (Keys{{500, 1}, {500, 2}, {500, 3}, {600, 4}}));
}

TEST_F(SessionFile, KeepsEveryKeyWrittenWhenTheWriterIsKilled) {
  // The child has its own copy of memory, so the file is the only thing it leaves for the parent
  // to check. Status 1 means that a write failed, and 2 that the signal did not end the child.
  const Ending ending = RunInChild([&] {
    platform::SessionWriter writer;
    std::string error;
    if (!writer.Claim(path_, error) || !writer.Begin(error)) return 1;
    for (const SessionKey& key : kTyped) {
      if (!writer.Add(key, error)) return 1;
    }
    // SIGKILL cannot be caught and runs no destructors, so the file has to be whole already,
    // without any closing step by the writer.
    raise(SIGKILL);
    return 2;
  });
  ASSERT_EQ(Describe(ending), "killed by signal 9");
  EXPECT_EQ(Read(path_), kTyped);
}

TEST_F(SessionFile, ASecondWriterIsRefusedAndLeavesTheFirstAlone) {
  platform::SessionWriter first;
  std::string error;
  ASSERT_TRUE(first.Claim(path_, error) && first.Begin(error)) << error;
  ASSERT_TRUE(first.Add({5, 'a'}, error));
  {
    // In a scope of its own, so that the refused writer is destroyed before the first goes on: its
    // destructor must neither remove the file nor disturb the first one's writing.
    platform::SessionWriter second;
    EXPECT_FALSE(second.Claim(path_, error));
    EXPECT_NE(error.find(path_), std::string::npos) << error;
    EXPECT_NE(error.find(platform::kInUse), std::string::npos) << error;
  }
  ASSERT_TRUE(first.Add({6, 'b'}, error));
  EXPECT_EQ(Read(path_), (Keys{{5, 'a'}, {6, 'b'}}));
}

TEST_F(SessionFile, AClaimNeverBegunLeavesTheFileAsItWas) {
  WriteFile(path_, "the user's own\n");
  // The folder "new" does not exist yet, so the claim has to make it as well as the file.
  const std::string fresh = folder_ + "/new/fresh.keys";
  {
    platform::SessionWriter earlier;
    platform::SessionWriter created;
    std::string error;
    ASSERT_TRUE(earlier.Claim(path_, error)) << error;
    ASSERT_TRUE(created.Claim(fresh, error)) << error;
    EXPECT_TRUE(fs::exists(fresh));
  }
  // Both writers are gone without Begin. The file that was there before keeps its bytes, and the
  // one that the claim itself created is removed.
  EXPECT_EQ(ReadFile(path_), "the user's own\n");
  EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(SessionFile, AWriteThatFailsLeavesAWholeFileOfTheKeysBefore) {
  // A file system that fills up after the first key: the file's room is
  // limited with RLIMIT_FSIZE in a child, so that the test is not limited.
  const Ending ending = RunInChild([&] {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the writer can report.
    signal(SIGXFSZ, SIG_IGN);
    platform::SessionWriter writer;
    std::string error;
    if (!writer.Claim(path_, error) || !writer.Begin(error) || !writer.Add({1, 'a'}, error)) return 1;
    struct stat info {};
    stat(path_.c_str(), &info);
    // The file is 26 bytes here: 17 of header, 5 for "1 97\n" and 4 for "end\n". The limit is thus
    // 28, while a second key "2 98\n" needs 31. Up to the limit a write may still get in partly,
    // so the writer must leave a whole file even then.
    const rlimit limit = {static_cast<rlim_t>(info.st_size + 2), static_cast<rlim_t>(info.st_size + 2)};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool refused = !writer.Add({2, 'b'}, error) && error.find(path_) != std::string::npos;
    // Once failed, the writer takes no more keys.
    return refused && !writer.Add({3, 'c'}, error) ? 0 : 2;
  });
  EXPECT_EQ(Describe(ending), "exited with status 0");
  // Read in the parent, which the child's limit does not touch: the first key is there and the end
  // line is in place, with no trace of the second or third key.
  EXPECT_EQ(Read(path_), (Keys{{1, 'a'}}));
}

TEST_F(SessionFile, TheReaderRefusesWhatIsNoWholeSessionFileNamingTheFile) {
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  WriteFile(folder_ + "/cut.keys", kHeader + "0 49\n");
  WriteFile(folder_ + "/backwards.keys", kHeader + "9 1\n8 2\nend\n");
  fs::create_directory(folder_ + "/folder.keys");
  // Nobody writes to it: opening it to read would wait for ever.
  ASSERT_EQ(mkfifo((folder_ + "/pipe.keys").c_str(), 0600), 0);
  // Larger than the limit, without the bytes: a sparse file.
  const std::string large = folder_ + "/large.keys";
  WriteFile(large, kHeader);
  // One byte over the limit. The added bytes read as zeros, which would be garbled as text, but
  // the reason expected is the size.
  fs::resize_file(large, platform::kMaxSessionBytes + 1);
  const std::vector<Case> cases = {
      {"missing", folder_ + "/missing.keys", "No such file or directory"},
      {"cut short", folder_ + "/cut.keys", "line 3: cut short"},
      {"a time that goes back", folder_ + "/backwards.keys", "line 3: the time goes back"},
      {"a folder", folder_ + "/folder.keys", "not a plain file"},
      {"a named pipe", folder_ + "/pipe.keys", "not a plain file"},
      {"larger than the limit", large, "larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys keys = {{1, 1}};
    std::string error;
    EXPECT_FALSE(platform::ReadSessionFile(c.path, keys, error));
    EXPECT_TRUE(keys.empty());
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // The message must stay on one line, though it holds both the path and the reason.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
