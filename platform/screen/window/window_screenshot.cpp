/*
 * Saves the page as a PNG under a time-stamped name not yet taken in the current folder, and words
 * the outcome for the user. SaveScreenshot settles the folder, the name and the folder's wording
 * before it writes, so that success and failure draw on the same strings. An empty folder string
 * stands for having none, and then no write is tried.
 */
#include "platform/screen/window/window_screenshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "platform/record/png_file.h"

namespace platform {

namespace {

// The current folder as a whole path; "the current folder" where it has
// none (removed while armsim runs).
std::string CurrentFolder() {
  // Given a null buffer, getcwd allocates one itself, which has to be freed here once copied.
  char* folder = getcwd(nullptr, 0);
  if (folder == nullptr) return "";
  std::string path = folder;
  std::free(folder);
  return path;
}

}  // namespace

std::string FolderForUser(const std::string& folder, const char* home) {
  std::string base = home != nullptr ? home : "";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // A home of / would make every folder ~.
  if (base.empty() || base == "/" || base[0] != '/') return folder;
  if (folder == base) return "~";
  // The slash check keeps a longer sibling name out: with home /home/user, /home/user/pics becomes
  // ~/pics, while /home/user2 stays whole.
  if (folder.size() > base.size() && folder.compare(0, base.size(), base) == 0 && folder[base.size()] == '/') {
    return "~" + folder.substr(base.size());
  }
  return folder;
}

Screenshot SaveScreenshot(const Page& page, const Palette& palette) {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "armsim-%Y%m%d-%H%M%S", &local);
  const std::string folder = CurrentFolder();
  const std::string in = folder.empty() ? "" : folder + "/";
  std::string name = std::string(stamp) + ".png";
  for (int copy = 2; access((in + name).c_str(), F_OK) == 0; ++copy) {
    name = std::string(stamp) + "-" + std::to_string(copy) + ".png";
  }
  const std::string where = folder.empty() ? "the current folder" : FolderForUser(folder, std::getenv("HOME"));
  Screenshot shot;
  std::string reason;
  if (folder.empty()) {
    reason = std::strerror(ENOENT);
  } else if (WritePng(in + name, page, palette, reason)) {
    shot.saved = true;
    shot.notice = "saved " + name + " in " + where;
    return shot;
  }
  shot.notice = "cannot save a screenshot in " + where + ": " + reason;
  shot.error = "cannot write the screenshot " + in + name + ": " + reason;
  return shot;
}

}  // namespace platform
