#pragma once
// What the fuzzers run on each input, shared with the test that replays the
// inputs kept in fuzz/corpus and fuzz/regressions. Each returns false where
// the code under test broke one of its promises; a crash is a failure too.

#include <cstddef>
#include <cstdint>

// The bytes as a font file: parsed, and when accepted, every glyph drawn in
// several sizes, directions and justifications into a guarded page.
bool FontInputHolds(const uint8_t* data, size_t size);

// The bytes as the key codes a user types, through the program's own key
// dispatch and frame drawing, from the start-up pose. Only the first
// kKeyInputLimit codes are used: what the keyboard queue holds.
constexpr size_t kKeyInputLimit = 1024;
bool KeyInputHolds(const uint8_t* data, size_t size);

// The bytes as a terminal in raw mode sends them, through the terminal
// screen's key decoder: the same codes however the reads cut them, and only
// codes of the keyboard service.
bool TerminalKeyInputHolds(const uint8_t* data, size_t size);
