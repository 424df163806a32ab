/*
 * Lays a timed notice over the standing words; Text checks the time itself, so a late Expire shows
 * nothing stale.
 */
#include "platform/screen/caption.h"

namespace platform {

void Caption::Notice(const std::string& words, Clock::time_point now) {
  notice_ = words;
  until_ = now + kNoticeTime;
}

const std::string& Caption::Text(Clock::time_point now) const {
  return !notice_.empty() && now < until_ ? notice_ : words_;
}

void Caption::Expire(Clock::time_point now) {
  // At exactly until_ the notice is over, as in Text.
  if (!notice_.empty() && now >= until_) {
    notice_.clear();
    until_ = Clock::time_point::max();
  }
}

}  // namespace platform
