#include "platform/session/paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/record/png_recorder.h"
#include "platform/record/recorder.h"

namespace platform {

namespace {

// A path that a setting names.
struct NamedPath {
  const char* variable;
  const std::string* path;
  bool folder;           // the record folder; every other path is a file
  std::string resolved;  // absolute, with the links along it that are there followed (Resolve)
};

// Extensions of the image formats that a viewer would take a file for, in
// lower case: a screenshot is a PNG, a recording a folder of PNGs or a GIF.
constexpr std::string_view kImageFormats[] = {
    "png", "gif", "jpg", "jpeg", "jpe", "jfif", "bmp", "dib", "tif", "tiff", "webp", "avif", "heic", "heif", "jxl",
    "jp2", "ico", "tga", "pcx", "ppm", "pgm", "pbm", "pnm", "pam", "xpm", "xbm", "svg", "qoi", "exr", "psd", "pdf",
    "eps", "apng"};
// And of the formats a recording of moving pictures could be taken for.
constexpr std::string_view kVideoFormats[] = {"mp4", "m4v", "mkv", "webm", "avi", "mov", "mpg", "mpeg", "ogv",
                                              "wmv", "flv", "3gp", "ts"};
// A session file's own extension, which armsim writes with ARMSIM_RECORD_KEYS.
constexpr std::string_view kSessionFileFormat = "keys";

// The parts of `path` between its slashes, none of them empty or ".".
std::vector<std::string> PartsOf(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = slash + 1;
  }
  return parts;
}

// The absolute path of `parts` in normal form: each ".." takes the part
// before it away (at the root, nothing), one slash between parts, none at
// the end.
std::string Normal(const std::vector<std::string>& parts) {
  std::vector<std::string> kept;
  for (const std::string& part : parts) {
    if (part != "..") {
      kept.push_back(part);
    } else if (!kept.empty()) {
      kept.pop_back();
    }
  }
  if (kept.empty()) return "/";
  std::string path;
  for (const std::string& part : kept) path += "/" + part;
  return path;
}

// `path` made absolute, the links along the leading part of it that is
// there followed (realpath), the rest as written, in normal form: the same
// file or folder has the same name, "rec/" is the folder rec. Where the
// system cannot tell what is there (no permission to look), the path as
// written, made absolute.
std::string Resolve(const std::string& path) {
  std::string absolute = path;
  if (path.empty() || path[0] != '/') {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) != nullptr) absolute = std::string(here) + "/" + path;
  }
  const std::vector<std::string> parts = PartsOf(absolute);
  for (size_t there = parts.size(); there > 0; --there) {
    const std::string leading = Normal({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(there)});
    struct stat info {};
    if (stat(leading.c_str(), &info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      return Normal(parts);
    }
    char real[PATH_MAX];
    if (realpath(leading.c_str(), real) == nullptr) return Normal(parts);
    std::vector<std::string> resolved = PartsOf(real);
    resolved.insert(resolved.end(), parts.begin() + static_cast<std::ptrdiff_t>(there), parts.end());
    return Normal(resolved);
  }
  return Normal(parts);
}

// The last part of a path in normal form, and the path before it.
std::string NameOf(const std::string& resolved) { return resolved.substr(resolved.rfind('/') + 1); }

std::string ParentOf(const std::string& resolved) {
  const size_t slash = resolved.rfind('/');
  return slash == 0 ? "/" : resolved.substr(0, slash);
}

// The same file by another name too: a hard link, where both are there.
bool SameFile(const NamedPath& a, const NamedPath& b) {
  if (a.resolved == b.resolved) return true;
  struct stat first {};
  struct stat second {};
  return stat(a.path->c_str(), &first) == 0 && stat(b.path->c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Whether `inner` lies inside `outer`, below it (both in normal form).
bool Inside(const std::string& inner, const std::string& outer) {
  if (outer == "/") return inner != "/";
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == '/';
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The extension of `path`, in lower case, without its dot; empty for none:
// what follows the last dot of its last part, where that dot is not the
// part's first character (".keys" has none) and the part is no "..".
std::string FormatOf(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name == "..") return "";
  const std::string extension = Lower(name.substr(dot));
  return extension.size() < 2 ? "" : extension.substr(1);
}

template <size_t N>
bool OneOf(const std::string& format, const std::string_view (&formats)[N]) {
  return std::find(std::begin(formats), std::end(formats), format) != std::end(formats);
}

// Whether a screenshot's name says another format than the PNG it is.
bool NamesAnotherImageFormat(const std::string& path) {
  const std::string format = FormatOf(path);
  return format != "png" && OneOf(format, kImageFormats);
}

// Why ARMSIM_RECORD's path names a file of another format than the folder
// of PNGs or the GIF that armsim records (and would otherwise be made a
// folder of that name); empty where it names none.
std::string RecordFormatMistake(const std::string& path) {
  const std::string format = FormatOf(path);
  if (format == "gif" || !(OneOf(format, kImageFormats) || OneOf(format, kVideoFormats) || format == kSessionFileFormat)) {
    return "";
  }
  std::string message = "ARMSIM_RECORD=" + path + " names a ." + format +
                        " file, and armsim records into a folder (a PNG a frame) or a .gif file: name one of those";
  if (format == kSessionFileFormat) message += " (ARMSIM_RECORD_KEYS records a session's keys)";
  if (format == "png") message += " (ARMSIM_SCREENSHOT writes the last picture as a PNG)";
  return message;
}

// Where `a` and `b`, in this order, cannot both hold: the message.
std::string Clash(const NamedPath& a, const NamedPath& b) {
  const std::string first = std::string(a.variable) + "=" + *a.path;
  const std::string second = std::string(b.variable) + "=" + *b.path;
  if (!a.folder && Inside(b.resolved, a.resolved)) {
    return second + " lies inside the file that " + first + " names: name a path outside it";
  }
  if (a.folder && ParentOf(b.resolved) == a.resolved && NamesARecordingFile(NameOf(b.resolved))) {
    return second + " is a file of the recording that " + first + " makes: name another file";
  }
  return "";
}

// The folder that holds `path`, as written: "." for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  const size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  const size_t folderEnd = path.find_last_not_of('/', slash);
  return folderEnd == std::string::npos ? "/" : path.substr(0, folderEnd + 1);
}

// Why nothing new can be made at `path`, with the folders missing along it
// made first: the nearest one that is there must be a folder that can be
// written. 0 where it can.
int WhyNothingNewAt(const std::string& path) {
  std::string folder = FolderOf(path);
  for (;;) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return ENOTDIR;
      return access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT || folder == "." || folder == "/") return errno;
    folder = FolderOf(folder);
  }
}

bool Explain(int why, std::string& reason) {
  if (why != 0) reason = std::strerror(why);
  return why == 0;
}

// Whether a file can be created or replaced at `path`, the folders missing
// along it made first; if not, why, in the system's words ("Is a
// directory", "Not a directory", "Permission denied").
bool CanWriteFile(const std::string& path, std::string& reason) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Explain(errno == ENOENT ? WhyNothingNewAt(path) : errno, reason);
  if (S_ISDIR(info.st_mode)) return Explain(EISDIR, reason);
  return Explain(access(path.c_str(), W_OK) == 0 ? 0 : errno, reason);
}

// Whether frames can be recorded into the folder at `folder`: one that is
// there and can be written, or one that can be made.
bool CanRecordInto(const std::string& folder, std::string& reason) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return Explain(errno == ENOENT ? WhyNothingNewAt(folder) : errno, reason);
  if (!S_ISDIR(info.st_mode)) return Explain(ENOTDIR, reason);
  return Explain(access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno, reason);
}

}  // namespace

bool PathsAgree(const Settings& settings, std::string& error) {
  std::vector<NamedPath> paths;
  const auto add = [&](const char* variable, const std::string& path, bool folder) {
    if (!path.empty()) paths.push_back({variable, &path, folder, Resolve(path)});
  };
  add("ARMSIM_RECORD", settings.recordDir, !NamesAGif(settings.recordDir));
  add("ARMSIM_SCREENSHOT", settings.screenshotFile, false);
  add("ARMSIM_RECORD_KEYS", settings.recordKeysFile, false);
  add("ARMSIM_PLAY", settings.playFile, false);
  for (size_t i = 0; i < paths.size(); ++i) {
    for (size_t j = i + 1; j < paths.size(); ++j) {
      const NamedPath& a = paths[i];
      const NamedPath& b = paths[j];
      if (SameFile(a, b)) {
        error = std::string(a.variable) + " and " + b.variable + " name the same file, " + *b.path +
                ": name another for one of them";
        return false;
      }
      error = Clash(a, b);
      if (error.empty()) error = Clash(b, a);
      if (!error.empty()) return false;
    }
  }
  if (!settings.recordDir.empty()) {
    error = RecordFormatMistake(settings.recordDir);
    if (!error.empty()) return false;
  }
  const std::string& screenshot = settings.screenshotFile;
  if (!screenshot.empty() && NamesAnotherImageFormat(screenshot)) {
    error = "ARMSIM_SCREENSHOT must name a PNG file (a screenshot is a PNG), not '" + screenshot + "'";
    return false;
  }
  return true;
}

bool PathsWritable(const Settings& settings, std::string& error) {
  std::string reason;
  const std::string& record = settings.recordDir;
  if (!record.empty()) {
    const bool gif = NamesAGif(record);
    if (gif ? !CanWriteFile(record, reason) : !CanRecordInto(record, reason)) {
      error = (gif ? "cannot write " : "cannot record into ") + record + ": " + reason;
      return false;
    }
  }
  const std::string& screenshot = settings.screenshotFile;
  if (!screenshot.empty() && !CanWriteFile(screenshot, reason)) {
    error = "cannot write the screenshot " + screenshot + ": " + reason;
    return false;
  }
  const std::string& keys = settings.recordKeysFile;
  if (!keys.empty() && !CanWriteFile(keys, reason)) {
    error = "cannot write the session file " + keys + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace platform
