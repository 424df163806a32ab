#pragma once
// The ARMSIM_* settings, read once when the graphics mode is entered.

#include <optional>
#include <string>

#include "platform/screen/terminal/terminal.h"

namespace platform {

// kAutomatic: ARMSIM_VIDEO unset, the screen is chosen (choose_screen.cpp).
enum class Video { kAutomatic, kWindow, kTerminal, kHeadless };

struct Settings {
  Video video = Video::kAutomatic;
  std::string recordDir;       // a folder, or a file whose name ends in .gif; empty: no recording
  std::string screenshotFile;  // empty: no screenshot
  std::string recordKeysFile;  // the session file to write; empty: none
  std::string playFile;        // the session file to play as the keyboard; empty: none
  // The factor on the pace of playing: 2 twice as fast, 0 as fast as
  // possible; unset: the screen's default (PlaySpeed).
  std::optional<double> playSpeed;
  bool playThenKeyboard = false;  // the keyboard takes over where the played file ends
  int scale = 0;                  // window size as a multiple of 640 x 480; 0: pick one
  TerminalMode terminal = TerminalMode::kAuto;
  // Keys come from the key queue alone, pushed there by the caller (a
  // benchmark, a fuzzer), never from the screen: no setting sets it.
  bool keysFromQueueOnly = false;
};

// The pace at which a session file is played: as set, else as fast as
// possible in headless mode, where nobody watches, and the recorded pace on
// every other screen.
double PlaySpeed(const Settings& settings);

// The variables' values as the environment holds them, nullptr where unset.
struct SettingValues {
  const char* video = nullptr;       // ARMSIM_VIDEO
  const char* record = nullptr;      // ARMSIM_RECORD
  const char* screenshot = nullptr;  // ARMSIM_SCREENSHOT
  const char* scale = nullptr;       // ARMSIM_SCALE
  const char* terminal = nullptr;    // ARMSIM_TERMINAL
  const char* recordKeys = nullptr;  // ARMSIM_RECORD_KEYS
  const char* play = nullptr;        // ARMSIM_PLAY
  const char* playSpeed = nullptr;   // ARMSIM_PLAY_SPEED
  const char* playThen = nullptr;    // ARMSIM_PLAY_THEN
};

// On a bad value returns false and puts a one-line message, naming the
// variable, in `error`.
bool ParseSettings(const SettingValues& values, Settings& settings, std::string& error);

// ParseSettings over the environment.
bool ReadSettings(Settings& settings, std::string& error);

// The settings that the next initgraph takes instead of reading the
// environment, once: for tests and benchmarks, which set what they need here.
void UseSettings(const Settings& settings);
// The settings given by UseSettings and not yet taken, else those of the
// environment; false, with the message, for a bad value there.
bool TakeSettings(Settings& settings, std::string& error);

}  // namespace platform
