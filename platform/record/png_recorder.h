#pragma once
// A session as a folder of PNGs: every page shown becomes DIR/frame-NNNNNN.png,
// numbered from 000001, and a line "NNNNNN<TAB>P" (P the page number) in
// DIR/frames.tsv. The folder is locked for as long as the session records
// into it (output_file.h), and a folder that holds a recording already is
// never recorded into: two sessions never mix.

#include <memory>
#include <string>
#include <string_view>

#include "platform/record/recorder.h"

namespace platform {

// Creates DIR where it is missing (its missing parents too), takes its lock
// and starts a new frames.tsv in it: the recording. Where it cannot, no
// recording and the reason in `error`: kHoldsARecording where DIR already
// holds frames or a frames.tsv (nothing in it is changed then), else
// kCannotWrite.
RecordingStart StartPngFolder(const std::string& dir, std::unique_ptr<Recording>& recording, std::string& error);

constexpr std::string_view kFrameLog = "frames.tsv";

// Whether a file of this name in the folder is the recording's own: its log
// or a frame (frame-, digits, .png).
inline bool NamesARecordingFile(std::string_view name) {
  constexpr std::string_view kPrefix = "frame-";
  constexpr std::string_view kSuffix = ".png";
  if (name == kFrameLog) return true;
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view number = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  return number.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace platform
