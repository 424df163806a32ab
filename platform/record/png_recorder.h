#pragma once
// A session as a folder of PNGs: every page shown becomes DIR/frame-NNNNNN.png,
// numbered from 000001, and a line "NNNNNN<TAB>P" (P the page number) in
// DIR/frames.tsv.

#include <memory>
#include <string>

#include "platform/record/recorder.h"

namespace platform {

// Creates DIR where it is missing and starts a new frames.tsv in it;
// nullptr, with the reason in `error`, where it cannot.
std::unique_ptr<Recording> StartPngFolder(const std::string& dir, std::string& error);

}  // namespace platform
