#pragma once
// What the terminal screen makes of the bytes a terminal in raw mode sends:
// the key codes of the keyboard service.
//
// Printable ASCII is itself; Enter 13, Tab 9, Backspace 8 (the terminal's
// DEL, 127, as well as Ctrl+H); Ctrl+A...Z 1...26, except Ctrl+C, which is
// Escape so that the program leaves as it always does, and Ctrl+Z, which is
// no key but asks the screen to suspend, as the terminal's own Ctrl+Z would. The extended keys
// come as escape sequences, in the CSI form (ESC [ ...) and the SS3 form
// (ESC O ...) that xterm, the Linux console, rxvt and tmux send; each is 0
// and the key's scan code, whatever modifiers the sequence names. ESC and a
// printable character (Alt with a key) is that character.
//
// A sequence may arrive split across reads, so the decoder keeps what it has
// of one until it ends. Only silence tells a lone Escape from the start of a
// sequence: the caller calls Expire once kEscapeWaitMs have passed without a
// byte while Waiting() holds. An unknown sequence, or one cut off by
// silence or by a byte that cannot continue it, is dropped whole, so that
// none of its bytes reach the program as keys (a stray 2 would select
// joint 2).
//
// The terminal's answers to the screen's questions come in the same stream
// as private CSI sequences; they are taken note of, and are never keys.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class TerminalKeys {
 public:
  // How long a lone Escape waits for the rest of a sequence.
  static constexpr int kEscapeWaitMs = 50;

  // What the terminal has said of itself.
  struct Answers {
    // The primary device attributes (the answer to ESC [ c) came ...
    bool attributes = false;
    // ... and among them 4: sixel graphics.
    bool sixel = false;
    // The largest sixel image the terminal draws, in pixels, where it told
    // (the answer to ESC [ ? 2 ; 1 ; 0 S); 0 where not.
    int sixelWidth = 0;
    int sixelHeight = 0;
  };

  // Decodes the bytes just read, appending the codes of every key they
  // complete to `codes`.
  void Feed(std::string_view bytes, std::string& codes);

  // Whether the bytes so far end inside an escape sequence (or after an
  // ESC), so that only more bytes or silence can finish it.
  bool Waiting() const { return state_ != State::kGround; }

  // Silence since the last byte: an ESC on its own is Escape (27); the rest
  // of an unfinished sequence is dropped.
  void Expire(std::string& codes);

  // Whether Ctrl+Z came since the last call.
  bool TakeSuspend() {
    const bool asked = suspend_;
    suspend_ = false;
    return asked;
  }

  const Answers& answers() const { return answers_; }

 private:
  enum class State {
    kGround,    // between keys
    kEscape,    // after ESC
    kCsi,       // after ESC [ and any parameter bytes
    kCsiLinux,  // after ESC [ [, the Linux console's F1-F5
    kSs3,       // after ESC O and any parameter bytes
    kDropping,  // inside a sequence too long to be a key, until its end
  };

  // The longest parameter list kept; longer sequences are no key. An answer
  // (its parameters begin with ?) may be longer.
  static constexpr size_t kMaxParameters = 16;
  static constexpr size_t kMaxAnswer = 64;

  void Byte(uint8_t byte, std::string& codes);
  void Ground(uint8_t byte, std::string& codes);
  void EndCsi(uint8_t final, std::string& codes);
  void EndSs3(uint8_t final, std::string& codes);
  void Answer(uint8_t final);

  State state_ = State::kGround;
  std::string parameters_;  // the parameter bytes of the sequence so far
  bool suspend_ = false;    // Ctrl+Z came
  Answers answers_;
};

}  // namespace platform
