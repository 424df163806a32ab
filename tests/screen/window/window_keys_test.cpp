// What the window makes of key and text events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/window/window_keys.h"

namespace {

using platform::KeyPress;
using platform::TranslateKeyDown;
using platform::TranslateText;
using platform::WindowCommand;

// The scancode is the key's place on the board and the keycode what the layout makes of it; both
// are given, so that a case can set them at odds, as the AZERTY one does. Modifiers are SDL's KMOD
// bits, joined with | where a case holds more than one.
SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym key = {};
  key.scancode = scancode;
  key.sym = sym;
  key.mod = mod;
  return key;
}

// Takes only the first `count` codes, so what the rest of the array holds plays no part in a
// comparison. A press with a count of 0 gives an empty vector, which is how a case with {}
// matches.
std::vector<int> Codes(const KeyPress& press) {
  return std::vector<int>(press.codes.begin(), press.codes.begin() + press.count);
}

struct KeyCase {
  const char* name;
  SDL_Keysym key;
  // One number for a key with an ASCII code, 0 and then a second number for a key without one, or
  // empty for a key that gives nothing.
  std::vector<int> codes;
};

// Ctrl with a letter gives the letter's place in the alphabet, with or without Shift: Z is the
// 26th, so 26. F1 to F10 run on from 59, so F5 is 59 + 4 = 63 and F10 is 68, but F11 starts anew
// at 133.
TEST(WindowKeys, KeysWithoutTextGiveTheirCodes) {
  const std::vector<KeyCase> cases = {
      {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), {13}},
      {"keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), {13}},
      {"Backspace", Key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), {8}},
      {"Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB), {9}},
      {"Escape", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), {27}},
      {"Escape with Shift", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LSHIFT), {27}},
      {"Ctrl+A", Key(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), {1}},
      {"Ctrl+Shift+Z", Key(SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT), {26}},
      // The letter follows the layout, not the key's place: AZERTY's A key.
      {"Ctrl+Q on AZERTY's A key", Key(SDL_SCANCODE_A, SDLK_q, KMOD_LCTRL), {17}},
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), {0, 59}},
      {"F5", Key(SDL_SCANCODE_F5, SDLK_F5), {0, 63}},
      {"Shift+F5", Key(SDL_SCANCODE_F5, SDLK_F5, KMOD_LSHIFT), {0, 63}},
      {"F10", Key(SDL_SCANCODE_F10, SDLK_F10), {0, 68}},
      {"F11", Key(SDL_SCANCODE_F11, SDLK_F11), {0, 133}},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), {0, 134}},
      {"Home", Key(SDL_SCANCODE_HOME, SDLK_HOME), {0, 71}},
      {"Up", Key(SDL_SCANCODE_UP, SDLK_UP), {0, 72}},
      {"PgUp", Key(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), {0, 73}},
      {"Left", Key(SDL_SCANCODE_LEFT, SDLK_LEFT), {0, 75}},
      {"Right", Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT), {0, 77}},
      {"End", Key(SDL_SCANCODE_END, SDLK_END), {0, 79}},
      {"Down", Key(SDL_SCANCODE_DOWN, SDLK_DOWN), {0, 80}},
      {"PgDn", Key(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN), {0, 81}},
      {"Insert", Key(SDL_SCANCODE_INSERT, SDLK_INSERT), {0, 82}},
      {"Delete", Key(SDL_SCANCODE_DELETE, SDLK_DELETE), {0, 83}},
      {"Right with Ctrl", Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL), {0, 77}},
      {"keypad 4 without Num Lock", Key(SDL_SCANCODE_KP_4, SDLK_KP_4), {0, 75}},
      {"keypad 6 without Num Lock", Key(SDL_SCANCODE_KP_6, SDLK_KP_6), {0, 77}},
      {"keypad 8 without Num Lock", Key(SDL_SCANCODE_KP_8, SDLK_KP_8), {0, 72}},
      {"keypad 0 without Num Lock", Key(SDL_SCANCODE_KP_0, SDLK_KP_0), {0, 82}},
      {"keypad . without Num Lock", Key(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), {0, 83}},
  };
  for (const KeyCase& c : cases) {
    // A failed EXPECT does not end the loop, so the name tells which case failed.
    SCOPED_TRACE(c.name);
    // The second argument says whether the event is a repeat from a key held down: false is the
    // first press.
    const KeyPress press = TranslateKeyDown(c.key, false);
    EXPECT_EQ(press.command, WindowCommand::kNone);
    EXPECT_EQ(Codes(press), c.codes);
    // A held key repeats its codes.
    EXPECT_EQ(Codes(TranslateKeyDown(c.key, true)), c.codes);
  }
}

// These come as text, or have no code: their key events give nothing, so
// that none is delivered twice.
TEST(WindowKeys, KeysThatTypeTextOrHaveNoCodeGiveNothing) {
  // Several differ from a case above by a modifier alone: keypad 8 gives {0, 72} until Num Lock
  // makes it type a digit, and Ctrl with a letter gives a code until Alt joins it, since the two
  // together stand for AltGr, which types text.
  const std::vector<KeyCase> cases = {
      {"digit 1", Key(SDL_SCANCODE_1, SDLK_1), {}},
      {"Space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), {}},
      {"letter K", Key(SDL_SCANCODE_K, SDLK_k), {}},
      {"Shift+M", Key(SDL_SCANCODE_M, SDLK_m, KMOD_LSHIFT), {}},
      {"AltGr+Q (Ctrl+Alt)", Key(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT), {}},
      {"Ctrl+1", Key(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), {}},
      {"keypad 8 with Num Lock", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), {}},
      {"keypad 5 without Num Lock", Key(SDL_SCANCODE_KP_5, SDLK_KP_5), {}},
      {"Shift alone", Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), {}},
      {"Alt alone", Key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), {}},
      {"Caps Lock", Key(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK), {}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyPress press = TranslateKeyDown(c.key, false);
    EXPECT_EQ(press.command, WindowCommand::kNone);
    EXPECT_EQ(Codes(press), c.codes);
  }
}

// A held key sends repeats, and a toggle that took them would flip the screen back and forth.
// Modifiers decide here: Enter alone gives 13 and Shift+F5 gives {0, 63}, while Alt and Ctrl turn
// the same keys into commands.
TEST(WindowKeys, AltEnterPrintScreenAndCtrlF5AreTheWindowsOwnOnceAPress) {
  struct CommandCase {
    const char* name;
    SDL_Keysym key;
    WindowCommand command;
  };
  const std::vector<CommandCase> cases = {
      {"Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), WindowCommand::kToggleFullScreen},
      {"AltGr+keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT), WindowCommand::kToggleFullScreen},
      {"PrintScreen", Key(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), WindowCommand::kSaveScreenshot},
      {"Ctrl+F5", Key(SDL_SCANCODE_F5, SDLK_F5, KMOD_LCTRL), WindowCommand::kSaveScreenshot},
      {"right Ctrl+Shift+F5", Key(SDL_SCANCODE_F5, SDLK_F5, KMOD_RCTRL | KMOD_LSHIFT), WindowCommand::kSaveScreenshot},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyPress press = TranslateKeyDown(c.key, false);
    EXPECT_EQ(press.command, c.command);
    // No codes beside the command, or Alt+Enter would also reach the program as a 13.
    EXPECT_EQ(press.count, 0);
    // The repeat is swallowed whole: it gives no command, and does not fall back to the codes that
    // the key has without its modifier.
    const KeyPress held = TranslateKeyDown(c.key, true);
    EXPECT_EQ(held.command, WindowCommand::kNone);
    EXPECT_EQ(held.count, 0);
  }
}

TEST(WindowKeys, TextGivesItsPrintableAsciiOnly) {
  EXPECT_EQ(TranslateText("1"), "1");
  EXPECT_EQ(TranslateText(" "), " ");
  // The tilde is 126, the last printable ASCII character, as the space above is 32, the first; 1
  // and 127 below lie just outside that range or beyond it.
  EXPECT_EQ(TranslateText("~aZ!"), "~aZ!");
  // e-acute, the euro sign, a control character and DEL have no code.
  EXPECT_EQ(TranslateText("\xc3\xa9"), "");
  // The literal is split because a \x escape takes in every hex digit that follows, and "b" is
  // one. The euro sign's three UTF-8 bytes are all above 127, so they drop out and the letters
  // around them close up.
  EXPECT_EQ(TranslateText("a\xe2\x82\xac" "b"), "ab");
  EXPECT_EQ(TranslateText("\x01\x7f"), "");
  EXPECT_EQ(TranslateText(""), "");
}

}  // namespace
