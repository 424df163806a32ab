#pragma once
// The words a screen shows beside its picture (the window's title, the
// terminal's bottom row): those the program hands it (the keys, the
// selected joint), or, for a few seconds after the screen has something of
// its own to tell the user (where a screenshot went, a picture drawn
// otherwise than asked), that, where the user looks. Pure: the screen hands
// in the time and shows the words that come out.

#include <chrono>
#include <string>

namespace platform {

class Caption {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough to be read, short enough not to hide the keys for long.
  static constexpr Clock::duration kNoticeTime = std::chrono::seconds(5);

  // The program's words, shown whenever no notice is.
  void Set(const std::string& words) { words_ = words; }
  // `words` in their place from `now` for kNoticeTime, in place of any
  // notice before.
  void Notice(const std::string& words, Clock::time_point now);
  // The words as they read at `now`.
  const std::string& Text(Clock::time_point now) const;
  // When the words change by themselves next (a notice ends);
  // Clock::time_point::max() for never.
  Clock::time_point NextChange() const { return notice_.empty() ? Clock::time_point::max() : until_; }
  // Forgets a notice that has ended by `now`.
  void Expire(Clock::time_point now);

 private:
  std::string words_;
  std::string notice_;  // none where empty
  Clock::time_point until_ = Clock::time_point::max();
};

}  // namespace platform
