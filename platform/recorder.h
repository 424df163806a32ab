#pragma once
// Recording a session: every page shown becomes DIR/frame-NNNNNN.png, numbered
// from 000001, and a line "NNNNNN<TAB>P" (P the page number) in DIR/frames.tsv.

#include <string>

#include "platform/page.h"

namespace platform {

// Creates DIR where it is missing and starts a new frames.tsv in it.
bool StartRecording(const std::string& dir, std::string& error);
// Writes one frame; the frames before it stay as they are whatever happens.
bool RecordFrame(const Page& page, const Palette& palette, int pageNumber, std::string& error);
void StopRecording();

}  // namespace platform
