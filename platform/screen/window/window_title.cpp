/*
 * Picks the title's words by comparing the caller's time with the notice's end; Text changes
 * nothing, so an ended notice stays stored until Expire clears it.
 */
#include "platform/screen/window/window_title.h"

namespace platform {

namespace {

constexpr const char* kName = "armsim";

}  // namespace

void WindowTitle::Notice(const std::string& words, Clock::time_point now) {
  notice_ = words;
  until_ = now + kNoticeTime;
}

std::string WindowTitle::Text(Clock::time_point now) const {
  const std::string& words = !notice_.empty() && now < until_ ? notice_ : caption_;
  return words.empty() ? kName : std::string(kName) + ": " + words;
}

void WindowTitle::Expire(Clock::time_point now) {
  // Exactly at until_ the notice has ended, as in Text.
  if (!notice_.empty() && now >= until_) {
    notice_.clear();
    until_ = Clock::time_point::max();
  }
}

}  // namespace platform
