// The session file parser over any bytes, fast enough for a great many texts
// a second. A refused text must come with its line (within the text) and a
// reason, and nothing of it played; an accepted one's times never go back,
// and its keys, formatted as a file again (with their names, as armsim
// writes them), read back as the same keys.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_targets.h"
#include "platform/keys/key_names.h"
#include "platform/record/session_file.h"

bool SessionTextHolds(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::SessionKey> keys = {{1, 2}};
  platform::SessionError error;
  if (!platform::ParseSession(text, keys, error)) {
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    const bool whole = size > platform::kMaxSessionBytes;
    return keys.empty() && !error.reason.empty() && (whole ? error.line == 0 : error.line >= 1 && error.line <= lines + 1);
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    if (keys[i].ms < keys[i - 1].ms) return false;
  }
  if (!keys.empty() && (keys.front().ms < 0 || keys.back().ms > platform::kMaxSessionMs)) return false;
  std::vector<platform::SessionKey> again;
  return platform::ParseSession(platform::FormatSession(keys, platform::KeyName), again, error) && again == keys;
}
