/*
 * Turns the ARMSIM_* environment variables into one Settings value, or into a message about the
 * first bad value met. ReadSettings gathers the raw strings and ParseSettings judges them, so the
 * parsing never touches the environment itself and can be handed values directly. UseSettings
 * fills a one-place store that the next TakeSettings empties in preference to the environment;
 * what goes through it skips the checks made here.
 */
#include "platform/session/settings.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

// ParseSettings spells these names out again in its message for an unknown one, so a new row needs
// a change there too.
constexpr TerminalModeName kTerminalModes[] = {{"auto", TerminalMode::kAuto},
                                               {"kitty", TerminalMode::kKitty},
                                               {"sixel", TerminalMode::kSixel},
                                               {"iterm", TerminalMode::kIterm},
                                               {"symbols", TerminalMode::kSymbols}};

// A file path named by `variable`: empty is no path.
bool TakePath(const char* value, const char* variable, const char* names, std::string& path, std::string& error) {
  // Unset leaves `path` alone, and after the reset in ParseSettings that is the empty string,
  // which means no path. A variable set to nothing is refused, as it would otherwise pass for
  // unset.
  if (value == nullptr) return true;
  if (*value == '\0') {
    error = std::string(variable) + " names no " + names;
    return false;
  }
  path = value;
  return true;
}

// A factor in plain decimals ("0", "1", "0.5", "2.25"): no sign, exponent
// or locale's decimal comma to read differently from one machine to another.
bool ParseFactor(std::string_view text, double& value) {
  // With no point, substr takes npos as "to the end", so `whole` is the full text and the fraction
  // counts as "0". "2." and ".5" leave one side empty, which `digits` refuses.
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "0" : text.substr(point + 1);
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(whole) || !digits(fraction)) return false;
  value = 0;
  for (char digit : whole) value = 10 * value + (digit - '0');
  double place = 1;
  // `place` shrinks before it multiplies: "2.25" gives 2 + 2 * 0.1 + 5 * 0.01.
  for (char digit : fraction) value += (digit - '0') * (place /= 10);
  // Enough digits before the point overflow the double to infinity, which is refused here.
  return std::isfinite(value);
}

}  // namespace

double PlaySpeed(const Settings& settings) {
  // The test is for presence, not value: a set 0 is kept in a window too, where unset would give
  // 1.
  if (settings.playSpeed) return *settings.playSpeed;
  return settings.video == Video::kHeadless ? 0.0 : 1.0;
}

bool ParseSettings(const SettingValues& values, Settings& settings, std::string& error) {
  // Nothing of an earlier call survives. On failure the fields parsed before the bad value stay
  // filled in, so `settings` counts only after true.
  settings = Settings{};
  if (const char* video = values.video) {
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
  if (!TakePath(values.record, "ARMSIM_RECORD", "folder or .gif file", settings.recordDir, error) ||
      !TakePath(values.screenshot, "ARMSIM_SCREENSHOT", "file", settings.screenshotFile, error) ||
      !TakePath(values.recordKeys, "ARMSIM_RECORD_KEYS", "file", settings.recordKeysFile, error) ||
      !TakePath(values.play, "ARMSIM_PLAY", "file", settings.playFile, error)) {
    return false;
  }
  if (const char* scale = values.scale) {
    char* end = nullptr;
    const long value = std::strtol(scale, &end, 10);
    // strtol would skip leading blanks and take a sign, so the first character must be a digit;
    // this refuses an empty value too. `*end` catches "2x", and a number too large for long comes
    // back as LONG_MAX, above kMaxScale.
    if (*scale < '0' || *scale > '9' || *end != '\0' || value < 1 || value > kMaxScale) {
      error = std::string("ARMSIM_SCALE must be a whole number from 1 to ") +
              std::to_string(kMaxScale) + ", not '" + scale + "'";
      return false;
    }
    settings.scale = static_cast<int>(value);
  }
  if (const char* terminal = values.terminal) {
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
  if (const char* speed = values.playSpeed) {
    double factor = 0;
    if (!ParseFactor(speed, factor)) {
      error = std::string("ARMSIM_PLAY_SPEED must be a number of 0 or more (1 the recorded pace, 2 twice as fast, "
                          "0 as fast as possible), not '") + speed + "'";
      return false;
    }
    settings.playSpeed = factor;
  }
  if (const char* then = values.playThen) {
    if (std::strcmp(then, "keyboard") != 0) {
      error = std::string("ARMSIM_PLAY_THEN must be 'keyboard' (or unset, to end where the played file ends), not '") +
              then + "'";
      return false;
    }
    settings.playThenKeyboard = true;
  }
  // How to play a session file, with none to play: a setting that would
  // otherwise pass in silence.
  if (values.play == nullptr && (values.playSpeed != nullptr || values.playThen != nullptr)) {
    // At least one of the two is set here, so a null playSpeed means playThen is the one to name.
    const std::string set = values.playSpeed == nullptr  ? "ARMSIM_PLAY_THEN is"
                            : values.playThen == nullptr ? "ARMSIM_PLAY_SPEED is"
                                                         : "ARMSIM_PLAY_SPEED and ARMSIM_PLAY_THEN are";
    error = set + " set, but ARMSIM_PLAY names no session file to play: name one, or unset " +
            (values.playSpeed != nullptr && values.playThen != nullptr ? "both" : "it");
    return false;
  }
  return true;
}

bool ReadSettings(Settings& settings, std::string& error) {
  // These pointers belong to the environment; ParseSettings copies what it keeps, so none outlives
  // this call.
  SettingValues values;
  values.video = std::getenv("ARMSIM_VIDEO");
  values.record = std::getenv("ARMSIM_RECORD");
  values.screenshot = std::getenv("ARMSIM_SCREENSHOT");
  values.scale = std::getenv("ARMSIM_SCALE");
  values.terminal = std::getenv("ARMSIM_TERMINAL");
  values.recordKeys = std::getenv("ARMSIM_RECORD_KEYS");
  values.play = std::getenv("ARMSIM_PLAY");
  values.playSpeed = std::getenv("ARMSIM_PLAY_SPEED");
  values.playThen = std::getenv("ARMSIM_PLAY_THEN");
  return ParseSettings(values, settings, error);
}

void UseSettings(const Settings& settings) {
  givenSettings = settings;
  // A second call before TakeSettings replaces the first.
  given = true;
}

bool TakeSettings(Settings& settings, std::string& error) {
  if (!given) return ReadSettings(settings, error);
  given = false;
  settings = givenSettings;
  return true;
}

}  // namespace platform
