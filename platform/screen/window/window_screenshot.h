#pragma once
// The window's screenshots (PrintScreen, Ctrl+F5): the page on view as
// armsim-YYYYMMDD-HHMMSS.png in the current folder, a second one within the
// same second as -2, -3, ... rather than in place of the first; and the
// words that tell the user where it went, or why it could not be saved, for
// the title, where someone who started armsim from the desktop's menu looks,
// and for standard error.

#include <string>

#include "platform/raster/page.h"

namespace platform {

struct Screenshot {
  bool saved = false;
  // For the title: "saved armsim-20270102-080730.png in ~/Pictures", or
  // "cannot save a screenshot in /proc: No such file or directory".
  std::string notice;
  // Where it was not saved, for standard error: the reason with the whole
  // path.
  std::string error;
};

Screenshot SaveScreenshot(const Page& page, const Palette& palette);

// `folder` (a whole path) as a user reads it: the home folder (`home`, from
// HOME; none where null or empty) as ~.
std::string FolderForUser(const std::string& folder, const char* home);

}  // namespace platform
