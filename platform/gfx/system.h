#pragma once
// What the graphics service asks of the operating system, kept in one small
// file: the standard streams, the font files and where they are looked for,
// whether a file can be written or a folder recorded into.

#include <string>

#include "platform/raster/font.h"

namespace platform {

// Where the stroked fonts are looked for after the folder that initgraph
// names: where Debian's hershey-fonts-data puts them (CMakeLists.txt).
constexpr const char* kSystemFontFolder = ARMSIM_FONT_FOLDER;

// A file opened later must never take the number of a closed standard
// stream: the headless keyboard would read it as keys, and warnings would
// land in frames.tsv or in a frame. A closed one is opened on /dev/null, so
// that reading it is the end of input and writing to it goes nowhere.
void KeepStandardStreamsOpen();

// The font file `file` in the first place that has it as a plain file:
// `folder` ("" for the current one), then kSystemFontFolder, which the
// failure names where neither has it.
std::string FindFontFile(const std::string& folder, const char* file);

// Reads and parses a font file. Only a plain file is read, never waiting (a
// named pipe, a device), and at most kMaxFontFileBytes of it; false with the
// reason in `error` otherwise.
bool LoadFont(const std::string& path, Font& font, std::string& error);

// Whether a file can be created or replaced at `path`, the folders missing
// along it made first; if not, why, in the system's words ("Is a
// directory", "Not a directory", "Permission denied").
bool CanWriteFile(const std::string& path, std::string& reason);
// Whether frames can be recorded into the folder at `folder`: one that is
// there and can be written, or one that can be made.
bool CanRecordInto(const std::string& folder, std::string& reason);

}  // namespace platform
