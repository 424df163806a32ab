// What the page asks of the program about sessions (web/program.js), beside
// the screen's conversation in canvas.cpp: whether a session file's text can
// be played, told by the parser that the program reads it with, before the
// program runs; and the time now on the session's clock, at which "Save GIF"
// ends the session it plays. web/CMakeLists.txt exports both by name.

#include <emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/record/session_file.h"
#include "platform/keys/key_clock.h"

extern "C" {

// Why the `length` bytes at `text` are no session file that armsim plays
// ("line 4: the time goes back, to 5 ms after 10 ms"), or nullptr where
// they are one. The words last until the next call.
EMSCRIPTEN_KEEPALIVE const char* armsim_check_session(const char* text, size_t length) {
  static std::string reason;
  std::vector<platform::SessionKey> keys;
  platform::SessionError error;
  if (platform::ParseSession(std::string_view(text, length), keys, error)) return nullptr;
  reason = platform::DescribeSessionError(error);
  return reason.c_str();
}

// The time on the session's clock, in ms from the first frame shown.
EMSCRIPTEN_KEEPALIVE double armsim_session_ms() { return static_cast<double>(platform::KeyClockNow()); }

}  // extern "C"
