/*
 * Turns five setting strings into a Settings value, stopping with a message at the first bad one.
 * ReadSettings feeds ParseSettings from the environment. UseSettings instead parks a ready-made
 * value in two globals, which TakeSettings hands out once before it falls back to the environment.
 */
#include "platform/gfx/settings.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The largest window multiple that makes sense on any desktop.
constexpr long kMaxScale = 16;

struct TerminalModeName {
  const char* name;
  TerminalMode mode;
};
// Set by UseSettings, taken by the next initgraph.
bool given = false;
Settings givenSettings;

// The error message in ParseSettings spells these names out again, so a new row needs a change
// there too.
constexpr TerminalModeName kTerminalModes[] = {{"auto", TerminalMode::kAuto},
                                               {"kitty", TerminalMode::kKitty},
                                               {"sixel", TerminalMode::kSixel},
                                               {"iterm", TerminalMode::kIterm},
                                               {"symbols", TerminalMode::kSymbols}};

}  // namespace

bool ParseSettings(const char* video, const char* record, const char* screenshot,
                   const char* scale, const char* terminal, Settings& settings, std::string& error) {
  // Starting from the defaults means an unset variable keeps its default, and nothing the caller
  // had in `settings` survives. After a failure it holds whatever was parsed before the bad value.
  settings = Settings{};
  if (video != nullptr) {
    if (std::strcmp(video, "window") == 0) {
      settings.video = Video::kWindow;
    } else if (std::strcmp(video, "terminal") == 0) {
      settings.video = Video::kTerminal;
    } else if (std::strcmp(video, "headless") == 0) {
      settings.video = Video::kHeadless;
    } else {
      error = std::string("ARMSIM_VIDEO must be 'window', 'terminal' or 'headless', not '") + video + "'";
      return false;
    }
  }
  if (record != nullptr) {
    // Set but empty is refused, since an empty recordDir would otherwise mean no recording,
    // without a word.
    if (*record == '\0') {
      error = "ARMSIM_RECORD names no folder or .gif file";
      return false;
    }
    settings.recordDir = record;
  }
  if (screenshot != nullptr) {
    if (*screenshot == '\0') {
      error = "ARMSIM_SCREENSHOT names no file";
      return false;
    }
    settings.screenshotFile = screenshot;
  }
  if (scale != nullptr) {
    char* end = nullptr;
    const long value = std::strtol(scale, &end, 10);
    // strtol alone would accept leading blanks and a sign, so the first character must be a digit,
    // which also refuses an empty string. "4x" stops at the x and fails the end test; an
    // overflowing number comes back as LONG_MAX, above kMaxScale.
    if (*scale < '0' || *scale > '9' || *end != '\0' || value < 1 || value > kMaxScale) {
      error = std::string("ARMSIM_SCALE must be a whole number from 1 to ") +
              std::to_string(kMaxScale) + ", not '" + scale + "'";
      return false;
    }
    settings.scale = static_cast<int>(value);
  }
  if (terminal != nullptr) {
    bool known = false;
    for (const auto& [name, mode] : kTerminalModes) {
      if (std::strcmp(terminal, name) == 0) {
        settings.terminal = mode;
        known = true;
      }
    }
    if (!known) {
      error = std::string("ARMSIM_TERMINAL must be 'auto', 'kitty', 'sixel', 'iterm' or 'symbols', not '") +
              terminal + "'";
      return false;
    }
  }
  return true;
}

bool ReadSettings(Settings& settings, std::string& error) {
  return ParseSettings(std::getenv("ARMSIM_VIDEO"), std::getenv("ARMSIM_RECORD"),
                       std::getenv("ARMSIM_SCREENSHOT"), std::getenv("ARMSIM_SCALE"),
                       std::getenv("ARMSIM_TERMINAL"), settings, error);
}

void UseSettings(const Settings& settings) {
  givenSettings = settings;
  given = true;
}

bool TakeSettings(Settings& settings, std::string& error) {
  if (!given) return ReadSettings(settings, error);
  // Cleared first, so a second call reads the environment. Given settings skip the checks of
  // ParseSettings, and `error` is left alone.
  given = false;
  settings = givenSettings;
  return true;
}

}  // namespace platform
