// The headless screen: shows nothing and takes its keys from standard input,
// one byte a code, exactly as getch returns them (the Right arrow is the two
// bytes 0x00 0x4D). At the end of the input, or when standard input cannot be
// read, the keyboard delivers Escape.
//
// Input is read one byte at a time, and only when the program asks for a
// key, so nothing behind the Escape that ends a session is taken from the
// stream. A terminal on standard input is someone who meant to play in the
// terminal: its bytes are no key codes (an arrow key is an escape sequence,
// whose first byte would be Escape and the rest left to the shell), and the
// session refuses it before it begins (KeysCanBeHad, choose_screen.h).

#include "platform/screen/headless.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/keys/keyqueue.h"
#include "platform/os/deadline.h"

namespace platform {

namespace {

class Headless final : public Screen {
 public:
  void Show(const Page&, const Palette&, const Changes&, int) override {}
  bool ShowsPages() const override { return false; }

  // Waits for the next byte, never past `wait.until`: with no input yet
  // there is nothing else to do, and blocking costs no processor time.
  void Pump(const Wait& wait) override {
    if (wait.until != Wait::Clock::time_point::max()) {
      pollfd input = {STDIN_FILENO, POLLIN, 0};
      int ready = 0;
      do {
        ready = poll(&input, 1, MillisecondsUntil(wait.until));
      } while (ready < 0 && errno == EINTR);
      if (ready == 0) return;
    }
    uint8_t byte = 0;
    ssize_t got = 0;
    do {
      got = read(STDIN_FILENO, &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1) {
      PushKey(byte);
    } else {
      EndKeys();
    }
  }
};

}  // namespace

std::unique_ptr<Screen> OpenHeadless() { return std::make_unique<Headless>(); }

}  // namespace platform
