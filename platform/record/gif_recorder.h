#pragma once
// A session as one animated GIF file: 640 x 350, the palette as displayed
// (entry 0 as setbkcolor made it) with each pixel's value its colour index,
// one frame per page shown, looping for ever. The bytes come from
// gif_encoder.h, which makes each frame as small as it can; this file writes
// them.
//
// A frame's delay is its time on screen in hundredths of a second, measured,
// or with FrameTimes::kFixed 10 each and 200 for the last frame.
//
// The file is a whole GIF after every frame. A frame's delay is known only
// when the next page comes, so each frame goes out with the last frame's
// delay, followed by the trailer; the next frame patches that delay in place
// and is written over the trailer. A kill leaves every frame whose bytes are
// all out; a write that fails cuts the file back to the frames before it.

#include <memory>
#include <string>

#include "platform/record/recorder.h"

namespace platform {

// Delays in hundredths of a second.
constexpr int kFixedFrameDelay = 10;
constexpr int kLastFixedFrameDelay = 200;

// Creates or empties the file and writes a GIF of no frames into it; nullptr,
// with the reason in `error`, where that fails (a file that it created is
// removed again).
std::unique_ptr<Recording> StartGif(const std::string& path, FrameTimes times, std::string& error);

}  // namespace platform
