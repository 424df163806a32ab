#include "platform/screen/terminal/terminal_keys.h"

#include <algorithm>
#include <vector>

#include "platform/keys/key_codes.h"

namespace platform {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCtrlC = 0x03;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kDel = 0x7F;

// The bytes of an escape sequence, as ECMA-48 has them.
bool IsParameter(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// Keys whose sequence ends in a letter, CSI and SS3 alike (ESC [ A, ESC O A,
// ESC [ 1 ; 5 A); 0 for none.
uint8_t LetterKey(uint8_t final) {
  switch (final) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    case 'P': return kScanF1;
    case 'Q': return kScanF1 + 1;
    case 'R': return kScanF1 + 2;
    case 'S': return kScanF1 + 3;
    default: return 0;
  }
}

// Keys sent as ESC [ number ~ (xterm, the Linux console, tmux); rxvt ends
// the same numbers in ^, @ or $ with Ctrl or Shift held. 0 for none.
uint8_t NumberedKey(int number) {
  switch (number) {
    case 1: case 7: return kScanHome;  // 7 and 8: rxvt
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPageUp;
    case 6: return kScanPageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(kScanF1 + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(kScanF1 + 5 + number - 17);
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
}

// The keypad in application mode (ESC O p is 0, ...): the characters its
// keys have in normal mode. 0 for none.
uint8_t KeypadCharacter(uint8_t final) {
  if (final >= 'p' && final <= 'y') return static_cast<uint8_t>('0' + final - 'p');
  switch (final) {
    case 'M': return kKeyEnter;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
  }
}

// Whether the parameters are numbers separated by semicolons (key number
// and modifiers), not a private form (ESC [ < ..., ESC [ ? ...) or one with
// intermediate bytes.
bool PlainParameters(const std::string& parameters) {
  for (const char c : parameters) {
    if ((c < '0' || c > '9') && c != ';') return false;
  }
  return true;
}

// No key has a number this large.
constexpr int kTooLargeForAKey = 1000;
// Nor has any answer (a picture of this many pixels).
constexpr int kTooLargeForAnAnswer = 1 << 20;

// The first number of the parameters, at most `tooLarge`; -1 where there is
// none.
int FirstNumber(std::string_view parameters, int tooLarge = kTooLargeForAKey) {
  int number = -1;
  for (const char c : parameters) {
    if (c < '0' || c > '9') break;
    number = number < 0 ? c - '0' : number * 10 + (c - '0');
    if (number >= tooLarge) return tooLarge;
  }
  return number;
}

// In the primary device attributes: sixel graphics.
constexpr int kSixelAttribute = 4;
// In the answer about graphics: the item (sixel graphics) and its status.
constexpr int kSixelGraphics = 2;
constexpr int kSucceeded = 0;

void Extended(uint8_t scan, std::string& codes) {
  codes += '\0';
  codes += static_cast<char>(scan);
}

}  // namespace

void TerminalKeys::Feed(std::string_view bytes, std::string& codes) {
  for (const char byte : bytes) Byte(static_cast<uint8_t>(byte), codes);
}

void TerminalKeys::Expire(std::string& codes) {
  if (state_ == State::kEscape) codes += static_cast<char>(kKeyEscape);
  state_ = State::kGround;
  parameters_.clear();
}

void TerminalKeys::Ground(uint8_t byte, std::string& codes) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == kCtrlC) {
    codes += static_cast<char>(kKeyEscape);
  } else if (byte == kCtrlZ) {
    suspend_ = true;
  } else if (byte == kDel) {
    codes += static_cast<char>(kKeyBackspace);
  } else if ((byte >= 1 && byte <= 26) || (byte >= 0x20 && byte < kDel)) {
    // Ctrl+A...Z (Tab, Enter and Ctrl+H among them) and printable ASCII.
    codes += static_cast<char>(byte);
  }
  // The rest has no code: NUL (Ctrl+Space), which would start an extended
  // key, Ctrl with \ ] ^ _, and the bytes of characters beyond ASCII.
}

void TerminalKeys::Byte(uint8_t byte, std::string& codes) {
  switch (state_) {
    case State::kGround:
      Ground(byte, codes);
      return;

    case State::kEscape:
      parameters_.clear();
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (byte == kEsc) {
        // Escape pressed twice: the first one was on its own.
        codes += static_cast<char>(kKeyEscape);
      } else {
        // Alt with a key: the key.
        state_ = State::kGround;
        Ground(byte, codes);
      }
      return;

    case State::kCsi:
      if (byte == '[' && parameters_.empty()) {
        state_ = State::kCsiLinux;
      } else if (byte == '$' && PlainParameters(parameters_)) {
        EndCsi(byte, codes);  // rxvt's keys with Shift: ESC [ 2 $
      } else if (IsParameter(byte) || IsIntermediate(byte)) {
        parameters_ += static_cast<char>(byte);
        if (parameters_.size() > (parameters_[0] == '?' ? kMaxAnswer : kMaxParameters)) state_ = State::kDropping;
      } else if (IsFinal(byte)) {
        EndCsi(byte, codes);
      } else {
        // Cut off: drop what came, and take the byte afresh.
        state_ = State::kGround;
        Byte(byte, codes);
      }
      return;

    case State::kCsiLinux:
      state_ = State::kGround;
      if (byte >= 'A' && byte <= 'E') {
        Extended(static_cast<uint8_t>(kScanF1 + byte - 'A'), codes);
      } else if (byte < 0x20 || byte >= kDel) {
        Byte(byte, codes);
      }
      return;

    case State::kSs3:
      if (IsParameter(byte) || IsIntermediate(byte)) {
        parameters_ += static_cast<char>(byte);
        if (parameters_.size() > kMaxParameters) state_ = State::kDropping;
      } else if (IsFinal(byte)) {
        EndSs3(byte, codes);
      } else {
        state_ = State::kGround;
        Byte(byte, codes);
      }
      return;

    case State::kDropping:
      if (IsFinal(byte)) {
        state_ = State::kGround;
      } else if (!IsParameter(byte) && !IsIntermediate(byte)) {
        state_ = State::kGround;
        Byte(byte, codes);
      }
      return;
  }
}

void TerminalKeys::EndCsi(uint8_t final, std::string& codes) {
  state_ = State::kGround;
  if (!parameters_.empty() && parameters_[0] == '?') Answer(final);
  if (!PlainParameters(parameters_)) return;
  if (const uint8_t scan = LetterKey(final); scan != 0) {
    Extended(scan, codes);
  } else if (final == '~' || final == '^' || final == '@' || final == '$') {
    if (const uint8_t key = NumberedKey(FirstNumber(parameters_)); key != 0) Extended(key, codes);
  } else if (final == 'Z') {
    // Shift+Tab: Tab, as in the window.
    codes += static_cast<char>(kKeyTab);
  }
}

// The answers that the terminal screen asks for; any other private sequence
// is dropped.
void TerminalKeys::Answer(uint8_t final) {
  const std::string_view text = parameters_;
  std::vector<int> numbers;
  for (size_t start = 1; start <= text.size();) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    numbers.push_back(FirstNumber(text.substr(start, end - start), kTooLargeForAnAnswer));
    start = end + 1;
  }
  if (final == 'c') {
    // The first number is the terminal's class; the others what it has.
    answers_.attributes = true;
    answers_.sixel = std::find(numbers.begin() + 1, numbers.end(), kSixelAttribute) != numbers.end();
  } else if (final == 'S' && numbers.size() == 4 && numbers[0] == kSixelGraphics && numbers[1] == kSucceeded &&
             numbers[2] > 0 && numbers[3] > 0) {
    answers_.sixelWidth = numbers[2];
    answers_.sixelHeight = numbers[3];
  }
}

void TerminalKeys::EndSs3(uint8_t final, std::string& codes) {
  state_ = State::kGround;
  if (!PlainParameters(parameters_)) return;
  if (const uint8_t scan = LetterKey(final); scan != 0) {
    Extended(scan, codes);
  } else if (const uint8_t character = KeypadCharacter(final); character != 0) {
    codes += static_cast<char>(character);
  }
}

}  // namespace platform
