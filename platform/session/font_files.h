#pragma once
// The stroked fonts' files: where they are looked for and how they are read.
// The folder that initgraph names may be anybody's, so a font file is outside
// input, read with limits.

#include <string>

#include "platform/raster/font.h"

namespace platform {

// Where the stroked fonts are looked for after the folder that initgraph
// names: where Debian's hershey-fonts-data puts them (CMakeLists.txt).
constexpr const char* kSystemFontFolder = ARMSIM_FONT_FOLDER;

// The font file `file` in the first place that has it as a plain file:
// `folder` ("" for the current one), then kSystemFontFolder, which the
// failure names where neither has it.
std::string FindFontFile(const std::string& folder, const char* file);

// Reads and parses a font file. Only a plain file is read, never waiting (a
// named pipe, a device), and at most kMaxFontFileBytes of it; false with the
// reason in `error` otherwise.
bool LoadFont(const std::string& path, Font& font, std::string& error);

}  // namespace platform
