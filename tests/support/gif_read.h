#pragma once
// Reads back the animated GIFs that armsim records, with giflib, frame by
// frame, as a viewer shows them: each frame drawn over the picture before.

#include <cstdint>
#include <string>
#include <vector>

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  int delay = -1;     // hundredths of a second; -1 without a graphics control block
  int disposal = -1;
  int transparent = -1;
  bool localPalette = false;
  std::vector<uint32_t> palette;  // 0xRRGGBB: the colours it is shown in
  std::vector<uint8_t> picture;   // the whole screen once it is drawn, one index a pixel
};

struct GifRecording {
  int width = 0;
  int height = 0;
  int aspectByte = -1;
  std::vector<uint32_t> palette;  // the global one
  int loops = -1;                 // NETSCAPE2.0's loop count, 0 for ever; -1 where absent
  std::vector<GifFrame> frames;   // every frame read whole
  bool complete = false;          // read to its trailer
  std::string stoppedBecause;     // where not complete: why reading stopped
};

// Reads every whole frame of the file; a frame cut short, and anything after
// it, is left out. False, with a reason, only where not even the screen and
// its palette can be read.
bool ReadGif(const std::string& path, GifRecording& gif, std::string& error);

// The same, from the bytes of a GIF in memory.
bool ReadGifBytes(const std::vector<uint8_t>& bytes, GifRecording& gif, std::string& error);
