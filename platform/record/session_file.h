#pragma once
// Session files: the key codes that getch delivered in a session, each with
// its time, as text that diffs well and can be edited by hand
// (docs/session-files.md):
//
//   armsim-session 1
//   # the key codes armsim read, with their time in ms from the first frame
//   0 49  # 1
//   1250 0
//   1250 77  # ArrowRight
//   3000 27  # Escape
//   end
//
// The first line names the format and its version; then one line a code;
// the end line closes the file, so that a file cut anywhere is told from a
// whole one. Blank lines and comments (from '#' to the end of the line) are
// allowed after the first line.
//
// A session file is outside input: the parser takes nothing on trust and
// refuses a text whole, with the line and the reason. This file only parses
// and formats, with no OS call, for the browser build too; files are read
// and written in session_io.h.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SessionKey {
  int64_t ms;    // from the first frame shown; never less than the key before
  uint8_t code;  // as getch delivered it

  bool operator==(const SessionKey&) const = default;
};

// The largest session file that is read: far more than any session types.
constexpr size_t kMaxSessionBytes = size_t{64} << 20;
// The latest time a key may have: 12 digits, some 31 years.
constexpr int64_t kMaxSessionMs = 999'999'999'999;

struct SessionError {
  size_t line = 0;  // where the fault lies, from 1; 0 for the text as a whole (too large)
  std::string reason;
};

// The keys of a whole session file's text. On failure returns false with
// `keys` empty and the line and reason in `error`.
bool ParseSession(std::string_view text, std::vector<SessionKey>& keys, SessionError& error);
// The fault in words, for the end of a message: "line 4: the time goes
// back, to 5 ms after 10 ms".
std::string DescribeSessionError(const SessionError& error);

// The name to write as a comment beside a code, or nullptr for none.
// `scanCode`: the code is the scan code of an extended key, after its 0.
using KeyNamer = const char* (*)(uint8_t code, bool scanCode);

// The keys as a session file's text, which ParseSession reads back as the
// same keys: the header, and each key with its name beside it. Without
// `names`, no comment at all, the header's neither: the shortest text, as a
// share link holds it. NOTE: the times must not go back (SessionKey::ms).
std::string FormatSession(std::span<const SessionKey> keys, KeyNamer names = nullptr);

// For the file writer (session_io.h): the text of a session of no keys is
// the header, then the end line; each key's line goes before the end line.
constexpr std::string_view kSessionHeader =
    "armsim-session 1\n"
    "# the key codes armsim read, with their time in ms from the first frame\n";
constexpr std::string_view kSessionEnd = "end\n";
// The header's first line alone, which names the format and its version.
constexpr std::string_view kSessionFirstLine = kSessionHeader.substr(0, kSessionHeader.find('\n') + 1);
// A key line's length at most, with its name: the time, the code, the
// comment, the newline.
constexpr size_t kMaxKeyLineBytes = 64;
// Writes the key's line into `line` (kMaxKeyLineBytes at least) and returns
// its length; a name longer than fits is cut.
size_t FormatKeyLine(SessionKey key, const char* name, char* line);

// Which codes are scan codes: the code after a 0 that is itself no scan
// code. Fed every code in order.
class ScanCodes {
 public:
  bool IsScanCode(uint8_t code) {
    const bool scan = afterPrefix_;
    afterPrefix_ = !scan && code == 0;
    return scan;
  }

 private:
  bool afterPrefix_ = false;
};

}  // namespace platform
