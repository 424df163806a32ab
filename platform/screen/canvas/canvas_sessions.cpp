// What the page asks of the program about sessions (web/program.js), beside
// the screen's conversation in canvas.cpp: whether a session file's text can
// be played, told by the parser that the program reads it with, before the
// program runs; and a session file
// rewritten by the same parser and formatter, for a share link (without the
// names beside the codes, without the Escape that ended it) and for "Save
// GIF" (ended now). web/CMakeLists.txt exports them by name.

#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys/key_clock.h"
#include "platform/keys/key_codes.h"
#include "platform/record/session_file.h"

namespace {

// The words or the text handed to the page last; they last until the next
// call.
std::string handed;

// The keys of the `length` bytes at `text`; false where they are no session
// file.
bool Keys(const char* text, size_t length, std::vector<platform::SessionKey>& keys) {
  platform::SessionError error;
  return platform::ParseSession(std::string_view(text, length), keys, error);
}

const char* Hand(std::string text) {
  handed = std::move(text);
  return handed.c_str();
}

}  // namespace

extern "C" {

// Why the `length` bytes at `text` are no session file that armsim plays
// ("line 4: the time goes back, to 5 ms after 10 ms"), or nullptr where
// they are one.
EMSCRIPTEN_KEEPALIVE const char* armsim_check_session(const char* text, size_t length) {
  std::vector<platform::SessionKey> keys;
  platform::SessionError error;
  if (platform::ParseSession(std::string_view(text, length), keys, error)) return nullptr;
  return Hand(platform::DescribeSessionError(error));
}

// The session file at `text` as a share link holds it: its keys without
// their names, and with `dropLast` without its last key, the Escape that
// ended the session, which a visitor of the link goes on from. nullptr
// where the text is no session file.
EMSCRIPTEN_KEEPALIVE const char* armsim_session_for_link(const char* text, size_t length, int dropLast) {
  std::vector<platform::SessionKey> keys;
  if (!Keys(text, length, keys)) return nullptr;
  if (dropLast != 0 && !keys.empty()) keys.pop_back();
  return Hand(platform::FormatSession(keys));
}

// The session file at `text` ended now: an Escape after its keys at the
// time now on the session's clock, never before its last key. nullptr
// where the text is no session file.
EMSCRIPTEN_KEEPALIVE const char* armsim_session_ended_now(const char* text, size_t length) {
  std::vector<platform::SessionKey> keys;
  if (!Keys(text, length, keys)) return nullptr;
  const int64_t last = keys.empty() ? 0 : keys.back().ms;
  keys.push_back({std::max(platform::KeyClockNow(), last), platform::kKeyEscape});
  return Hand(platform::FormatSession(keys));
}

}  // extern "C"
