#include "platform/gfx/playback.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/screen/keyqueue.h"

namespace platform {

namespace {

class PlayedSession final : public Screen {
 public:
  PlayedSession(std::unique_ptr<Screen> screen, Playback playback)
      : screen_(std::move(screen)), playback_(std::move(playback)) {}

  void Show(const Page& page, const Palette& palette, const Changes& shown, int frame) override {
    screen_->Show(page, palette, shown, frame);
  }

  bool ShowsPages() const override { return screen_->ShowsPages(); }

  void SetCaption(const std::string& text) override { screen_->SetCaption(text); }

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

  std::unique_ptr<Screen> screen_;
  Playback playback_;
  size_t next_ = 0;    // the next key to play
  bool over_ = false;  // every key played
};

}  // namespace

std::unique_ptr<Screen> PlayBack(std::unique_ptr<Screen> screen, Playback playback) {
  return std::make_unique<PlayedSession>(std::move(screen), std::move(playback));
}

}  // namespace platform
