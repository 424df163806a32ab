#include "platform/session/font_files.h"

#include <sys/stat.h>

#include "platform/os/read_file.h"

namespace platform {

std::string FindFontFile(const std::string& folder, const char* file) {
  const std::string local = folder.empty() ? file : folder + "/" + file;
  // A folder or a pipe of that name is no font: it is passed over, as a
  // missing file is.
  struct stat info {};
  if (stat(local.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return local;
  return std::string(kSystemFontFolder) + "/" + file;
}

bool LoadFont(const std::string& path, Font& font, std::string& error) {
  std::string text;
  return ReadPlainFile(path, kMaxFontFileBytes, text, error) && ParseFont(text, font, error);
}

}  // namespace platform
