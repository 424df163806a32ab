#pragma once
// The window's title: "armsim: " and the words the program hands it (the
// keys, the selected joint), or, for a few seconds after the window has
// something of its own to tell (where a screenshot went, or why it could
// not be saved), that, where the user looks. Pure: the window hands in the
// time and sets the title that comes out.

#include <chrono>
#include <string>

namespace platform {

class WindowTitle {
 public:
  using Clock = std::chrono::steady_clock;
  // Long enough to be read, short enough not to hide the keys for long.
  static constexpr Clock::duration kNoticeTime = std::chrono::seconds(5);

  // The program's words, shown whenever no notice is.
  void SetCaption(const std::string& caption) { caption_ = caption; }
  // `words` in the title from `now` for kNoticeTime, in place of any notice
  // before.
  void Notice(const std::string& words, Clock::time_point now);
  // The title as it reads at `now`.
  std::string Text(Clock::time_point now) const;
  // When the title changes by itself next (a notice ends);
  // Clock::time_point::max() for never.
  Clock::time_point NextChange() const { return notice_.empty() ? Clock::time_point::max() : until_; }
  // Forgets a notice that has ended by `now`.
  void Expire(Clock::time_point now);

 private:
  std::string caption_;
  std::string notice_;  // none where empty
  Clock::time_point until_ = Clock::time_point::max();
};

}  // namespace platform
