// The terminal's key decoder over any bytes, however the reads cut them.

#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "platform/screen/terminal/terminal_keys.h"

namespace {

// The codes of all the bytes, fed `chunk` bytes a read (all at once for 0),
// the wait for a lone Escape over at the end.
std::string Decode(std::string_view bytes, size_t chunk) {
  platform::TerminalKeys keys;
  std::string codes;
  if (chunk == 0) chunk = bytes.size() + 1;
  for (size_t start = 0; start < bytes.size(); start += chunk) keys.Feed(bytes.substr(start, chunk), codes);
  if (keys.Waiting()) keys.Expire(codes);
  return codes;
}

bool IsScanCode(uint8_t code) {
  return (code >= 59 && code <= 68) || code == 133 || code == 134 || code == 71 || code == 72 || code == 73 ||
         code == 75 || code == 77 || code == 79 || code == 80 || code == 81 || code == 82 || code == 83;
}

// Only codes of the keyboard service: each 0 followed by a scan code, the
// rest Ctrl+A...Z (Tab, Enter, Backspace among them), Escape and printable
// ASCII. Never more codes than bytes.
bool CodesHold(const std::string& codes, size_t bytes) {
  if (codes.size() > bytes) return false;
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<uint8_t>(codes[i]);
    if (code == 0) {
      if (i + 1 == codes.size() || !IsScanCode(static_cast<uint8_t>(codes[i + 1]))) return false;
      ++i;
    } else if (code > 126 || (code > 27 && code < 32)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool TerminalKeyInputHolds(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string whole = Decode(bytes, 0);
  if (!CodesHold(whole, size)) return false;
  // Cut into reads anywhere: the same keys.
  for (const size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
    if (Decode(bytes, chunk) != whole) return false;
  }
  // A silence in the middle may split a sequence, but never yields a code
  // that is not one.
  platform::TerminalKeys keys;
  std::string codes;
  keys.Feed(bytes.substr(0, size / 2), codes);
  keys.Expire(codes);
  keys.Feed(bytes.substr(size / 2), codes);
  if (keys.Waiting()) keys.Expire(codes);
  return CodesHold(codes, size);
}
