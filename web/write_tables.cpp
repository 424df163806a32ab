// Writes tables.js, the ES module of the program's own tables that the page
// reads: the key codes, the gamepad's buttons, how held controls repeat,
// where the stick turns, the largest session file; and key_names.js, the
// names that session files give the keys, which only the touch controls
// read, so that a page without them fetches none of it. The browser build
// compiles it, runs it with node and copies nothing by hand, so that the
// page holds no number of its own.
//
//   write_tables TABLES KEY_NAMES

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/keys/key_codes.h"
#include "platform/keys/key_names.h"
#include "platform/keys/pad.h"
#include "platform/keys/repeat.h"
#include "platform/record/session_file.h"

namespace {

using platform::NamedScanCode;

// A JSON string: the names are printable ASCII, of which only '"' and '\'
// need escaping.
std::string Quoted(const char* text) {
  std::string quoted = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '"' || *c == '\\') quoted += '\\';
    quoted += *c;
  }
  return quoted + "\"";
}

std::string NamedCodes(const NamedScanCode* keys, size_t count) {
  std::string object;
  for (size_t i = 0; i < count; ++i) {
    object += (i == 0 ? "" : ", ") + Quoted(keys[i].name) + ": " + std::to_string(keys[i].scan);
  }
  return "{" + object + "}";
}

// Every name that a session file writes beside a code, with the codes that
// the key gives: one code, or the 0 of an extended key and its scan code.
std::string KeyNames() {
  std::string object;
  for (const platform::NamedKey& key : platform::KeyNameTable()) {
    std::string codes = std::to_string(key.codes[0]);
    if (key.count == 2) codes += ", " + std::to_string(key.codes[1]);
    object += (object.empty() ? "" : ",\n  ") + Quoted(key.name) + ": [" + codes + "]";
  }
  return "{\n  " + object + ",\n}";
}

std::string PadButtons() {
  std::string object;
  for (int button = 0; button < platform::kPadButtonCount; ++button) {
    object += (button == 0 ? "" : ", ") + Quoted(platform::kPadButtonNames[button]) + ": " + std::to_string(button);
  }
  return "{" + object + "}";
}

std::string StandardPadButtons() {
  std::string list;
  for (const platform::StandardPadButton& entry : platform::kStandardPadButtons) {
    list += (list.empty() ? "" : ", ") + std::string("[") + std::to_string(entry.index) + ", " +
            std::to_string(entry.button) + "]";
  }
  return "[" + list + "]";
}

// A fraction of the stick's travel: exact in binary, so %.17g writes it
// back exactly and short.
std::string Fraction(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

const char kWrittenBy[] =
    "// The program's own tables, for the page: written by the browser build\n"
    "// (web/write_tables.cpp) from platform/keys. Change them there, not here.\n\n";

std::string KeyNamesModule() {
  std::string out = kWrittenBy;
  out += "// Every name that a session file writes beside a code, and the codes of\n";
  out += "// that key.\n";
  out += "export const keyNames = Object.freeze(" + KeyNames() + ");\n";
  return out;
}

std::string TablesModule() {
  std::string out = kWrittenBy;
  out += "// The first code of an extended key, Escape, the space bar, and Ctrl+A\n";
  out += "// (Ctrl with a letter gives 1 for A to 26 for Z).\n";
  out += "export const keyCodes = Object.freeze({ extended: " + std::to_string(platform::kKeyExtended) +
         ", escape: " + std::to_string(platform::kKeyEscape) + ", space: " + std::to_string(platform::kKeySpace) +
         ", ctrlA: " + std::to_string(platform::kKeyCtrlA) + " });\n\n";
  out += "// The scan code that follows the 0 of each extended key, by the name a\n";
  out += "// browser gives the key (KeyboardEvent.key).\n";
  out += "export const scanCodes = Object.freeze(" +
         NamedCodes(platform::kExtendedKeys, std::size(platform::kExtendedKeys)) + ");\n\n";
  out += "// The control keys' codes, by the same names.\n";
  out += "export const controlCodes = Object.freeze(" +
         NamedCodes(platform::kControlKeys, std::size(platform::kControlKeys)) + ");\n\n";
  out += "// A gamepad's buttons, by their numbers in the program.\n";
  out += "export const padButtons = Object.freeze(" + PadButtons() + ");\n\n";
  out += "// The buttons of the browsers' standard layout that count: [index, button].\n";
  out += "export const standardPadButtons = Object.freeze(" + StandardPadButtons() + ");\n\n";
  out += "// A pad button in the queue of entries that the page hands the program:\n";
  out += "// this plus its number; key codes are below it.\n";
  out += "export const padEntry = " + std::to_string(platform::kPadEntry) + ";\n\n";
  out += "// A held control repeats after the first delay, then at the steady rate.\n";
  out += "export const repeatDelayMs = " + std::to_string(platform::kRepeatDelayMs) + ";\n";
  out += "export const repeatIntervalMs = " + std::to_string(platform::kRepeatIntervalMs) + ";\n\n";
  out += "// The left stick holds a turn once pushed this far of its travel, and lets\n";
  out += "// go once back within stickRelease.\n";
  out += "export const stickPress = " + Fraction(platform::kStickPress) + ";\n";
  out += "export const stickRelease = " + Fraction(platform::kStickRelease) + ";\n\n";
  out += "// The largest session file that the program reads, in bytes.\n";
  out += "export const largestSession = " + std::to_string(platform::kMaxSessionBytes) + ";\n";
  return out;
}

// Writes `text` to `path`; false, said on stderr, where it cannot.
bool Write(const char* path, const std::string& text) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "%s: could not be written\n", path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_tables TABLES KEY_NAMES\n");
    return 2;
  }
  return Write(argv[1], TablesModule()) && Write(argv[2], KeyNamesModule()) ? 0 : 1;
}
