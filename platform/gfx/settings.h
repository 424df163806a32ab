#pragma once
// The ARMSIM_* settings, read once when the graphics mode is entered.

#include <string>

#include "platform/screen/terminal/terminal.h"

namespace platform {

// kAutomatic: ARMSIM_VIDEO unset, the screen is chosen (screens.cpp).
enum class Video { kAutomatic, kWindow, kTerminal, kHeadless };

struct Settings {
  Video video = Video::kAutomatic;
  std::string recordDir;       // a folder, or a file whose name ends in .gif; empty: no recording
  std::string screenshotFile;  // empty: no screenshot
  int scale = 0;               // window size as a multiple of 640 x 480; 0: pick one
  TerminalMode terminal = TerminalMode::kAuto;
  // Keys come from the key queue alone, pushed there by the caller (a
  // benchmark, a fuzzer), never from the screen: no setting sets it.
  bool keysFromQueueOnly = false;
};

// The values of the variables, nullptr where one is unset. On a bad value
// returns false and puts a one-line message, naming the variable, in `error`.
bool ParseSettings(const char* video, const char* record, const char* screenshot,
                   const char* scale, const char* terminal, Settings& settings, std::string& error);

// ParseSettings over the environment.
bool ReadSettings(Settings& settings, std::string& error);

// The settings that the next initgraph takes instead of reading the
// environment, once: for tests and benchmarks, which set what they need here.
void UseSettings(const Settings& settings);
// The settings given by UseSettings and not yet taken, else those of the
// environment; false, with the message, for a bad value there.
bool TakeSettings(Settings& settings, std::string& error);

}  // namespace platform
