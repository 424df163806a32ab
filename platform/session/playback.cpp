#include "platform/session/playback.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/keys/key_clock.h"
#include "platform/keys/key_codes.h"
#include "platform/keys/keyboard.h"
#include "platform/keys/keyqueue.h"

namespace platform {

namespace {

// Whether the file's last key is the one that ended the session it was
// recorded from: an Escape, and no extended key's scan code. Every way of
// ending a session (Escape, Ctrl+C, SIGTERM, a closed window, the end of
// headless input) hands the program that Escape, and the program reads no
// key behind it.
bool EndsOnEscape(const std::vector<SessionKey>& keys) {
  ScanCodes scanCodes;
  bool escape = false;
  for (const SessionKey& key : keys) escape = !scanCodes.IsScanCode(key.code) && key.code == kKeyEscape;
  return escape;
}

class PlayedSession final : public Screen {
 public:
  PlayedSession(std::unique_ptr<Screen> screen, Playback playback)
      : screen_(std::move(screen)), playback_(std::move(playback)) {
    // Whoever asks for the keyboard after the file goes on from where the
    // session stood: the Escape that ended it is not played, and the keys
    // are handed over once the key before it has been. Played to its end,
    // the file ends with that Escape at its time, as the session did.
    if (playback_.thenKeyboard && EndsOnEscape(playback_.keys)) playback_.keys.pop_back();
  }

  void Show(const Page& page, const Palette& palette, const Changes& shown, int frame) override {
    screen_->Show(page, palette, shown, frame);
  }

  bool ShowsPages() const override { return screen_->ShowsPages(); }

  void SetCaption(const std::string& text) override { screen_->SetCaption(text); }

  void SetChosenKey(uint8_t code) override { screen_->SetChosenKey(code); }

  void SetDescription(const std::string& text) override { screen_->SetDescription(text); }

  bool WriteFailed() const override { return screen_->WriteFailed(); }

  void Pump(const Wait& wait) override {
    if (next_ < playback_.keys.size()) {
      Play(wait);
      return;
    }
    if (!over_) {
      over_ = true;
      screen_->Played();
      TellPlaying({.playing = false, .thenKeyboard = playback_.thenKeyboard});
      if (!playback_.thenKeyboard) {
        EndKeys();
        return;
      }
      // The keyboard's keys follow on the clock where the file left it.
      MuteTyping(false);
      ContinueKeyClock(playback_.keys.empty() ? 0 : playback_.keys.back().ms);
    }
    screen_->Pump(wait);
  }

 private:
  // The next key once its time has come; until then the screen is attended
  // to, or with none the wait is slept through.
  void Play(const Wait& wait) {
    MuteTyping(true);
    if (!told_) {
      // The clock starts with the first frame, before the first wait for
      // keys: the end of the file is known from here.
      told_ = true;
      TellPlaying({.playing = true, .thenKeyboard = playback_.thenKeyboard, .until = WallClockUntil()});
    }
    const SessionKey& key = playback_.keys[next_];
    const Wait::Clock::time_point due = Due(key.ms);
    if (Wait::Clock::now() >= due) {
      PushPlayedKey(key.code, key.ms);
      ++next_;
      return;
    }
    const Wait until = {.forKey = false, .until = std::min(due, wait.until)};
    if (playback_.screenHasDevice) {
      screen_->Pump(until);
    } else {
      std::this_thread::sleep_until(until.until);
    }
  }

  Wait::Clock::time_point Due(int64_t ms) const {
    if (playback_.speed <= 0) return Wait::Clock::time_point::min();
    const std::chrono::duration<double, std::milli> paced(static_cast<double>(ms) / playback_.speed);
    return KeyClockTime(0) + std::chrono::duration_cast<Wait::Clock::duration>(paced);
  }

  // When the last key is due, on the wall clock, rounded up to the second;
  // 0 where the keys come as fast as they are taken.
  std::time_t WallClockUntil() const {
    if (playback_.speed <= 0 || playback_.keys.empty()) return 0;
    const auto left = Due(playback_.keys.back().ms) - Wait::Clock::now();
    const auto at = std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(left);
    return std::chrono::system_clock::to_time_t(std::chrono::ceil<std::chrono::seconds>(at));
  }

  std::unique_ptr<Screen> screen_;
  Playback playback_;
  bool told_ = false;  // the program's side knows that the keys play
  size_t next_ = 0;    // the next key to play
  bool over_ = false;  // every key played
};

}  // namespace

std::unique_ptr<Screen> PlayBack(std::unique_ptr<Screen> screen, Playback playback) {
  return std::make_unique<PlayedSession>(std::move(screen), std::move(playback));
}

}  // namespace platform
