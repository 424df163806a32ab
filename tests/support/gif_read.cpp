/*
 * Decodes a GIF from a path or from memory into a GifRecording, through giflib. Both entry points
 * clear the result, open the file and hand it to one record loop, which closes it. Extensions set
 * the loop count and the control values for the next image; each image is drawn onto a running
 * picture of palette indices, and a copy is stored with its frame. The bool result only tells
 * whether giflib could open the input: damage further in still gives true, with the frames read so
 * far, complete left false and the cause in stoppedBecause.
 */
#include "tests/support/gif_read.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>

namespace {

std::vector<uint32_t> Colours(const ColorMapObject* map) {
  std::vector<uint32_t> colours;
  if (map == nullptr) return colours;
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    // Packs as 0xRRGGBB: red 0x12, green 0x34, blue 0x56 give 0x123456.
    colours.push_back(static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue);
  }
  return colours;
}

std::string Reason(const GifFileType* file) {
  const char* text = GifErrorString(file->Error);
  return text != nullptr ? text : "error " + std::to_string(file->Error);
}

// Reads an extension's blocks; a graphics control block goes to `control`,
// the NETSCAPE2.0 loop count to `loops`.
bool ReadExtension(GifFileType* file, GraphicsControlBlock& control, bool& hasControl, int& loops) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return false;
  bool netscape = false;
  bool first = true;
  while (block != nullptr) {
    if (code == GRAPHICS_EXT_FUNC_CODE && first) {
      // giflib puts the block's length in block[0] and its data from block[1]. A length that does
      // not suit a control block makes the conversion fail and leaves hasControl false.
      hasControl = DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK;
    } else if (code == APPLICATION_EXT_FUNC_CODE && first) {
      // The length is tested first, so that memcmp does not run past a shorter block.
      netscape = block[0] == 11 && std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
    } else if (netscape && block[0] == 3 && block[1] == 1) {
      // The count is little-endian: bytes 0x2C and 0x01 give 44 + 256 = 300.
      loops = block[2] | block[3] << 8;
    }
    first = false;
    if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Reads the GIF that giflib has opened, and closes it.
bool ReadOpened(GifFileType* file, GifRecording& gif) {
  gif.width = file->SWidth;
  gif.height = file->SHeight;
  gif.aspectByte = file->AspectByte;
  gif.palette = Colours(file->SColorMap);
  // Holds palette indices, not colours, and starts filled with the background index. It lives
  // outside the loop because each frame draws over what the earlier ones left.
  std::vector<uint8_t> picture(static_cast<size_t>(gif.width) * static_cast<size_t>(gif.height),
                               static_cast<uint8_t>(file->SBackGroundColor));
  GraphicsControlBlock control{};
  bool hasControl = false;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(file, &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) {
      gif.complete = true;
      break;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      if (!ReadExtension(file, control, hasControl, gif.loops)) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(file) == GIF_ERROR) break;
    const GifImageDesc& desc = file->Image;
    GifFrame frame;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.localPalette = desc.ColorMap != nullptr;
    frame.palette = frame.localPalette ? Colours(desc.ColorMap) : gif.palette;
    if (hasControl) {
      frame.delay = control.DelayTime;
      frame.disposal = control.DisposalMode;
      frame.transparent = control.TransparentColor;
    }
    // A control block applies to one image only, so the next one without its own keeps the
    // GifFrame defaults.
    hasControl = false;
    if (desc.Interlace || frame.left < 0 || frame.top < 0 || frame.left + frame.width > gif.width ||
        frame.top + frame.height > gif.height) {
      gif.stoppedBecause = "a frame interlaced or off the screen";
      // Returns here rather than breaking out, since giflib has no error to report and the code
      // after the loop would overwrite this reason.
      DGifCloseFile(file, nullptr);
      return true;
    }
    std::vector<GifPixelType> row(static_cast<size_t>(frame.width));
    bool whole = true;
    for (int y = 0; y < frame.height; ++y) {
      if (DGifGetLine(file, row.data(), frame.width) == GIF_ERROR) {
        whole = false;
        break;
      }
      // A pixel of the transparent index leaves the one drawn before.
      uint8_t* to = &picture[static_cast<size_t>((frame.top + y) * gif.width + frame.left)];
      for (size_t x = 0; x < row.size(); ++x) {
        if (row[x] != frame.transparent) to[x] = row[x];
      }
    }
    // A frame cut off partway is dropped, though its finished rows are already in the picture.
    if (!whole) break;
    frame.picture = picture;
    gif.frames.push_back(std::move(frame));
  }
  // The reason must be taken before the close, which frees the file object.
  if (!gif.complete) gif.stoppedBecause = Reason(file);
  DGifCloseFile(file, nullptr);
  return true;
}

// The bytes that giflib reads from memory.
struct Bytes {
  const std::vector<uint8_t>* bytes;
  size_t at;
};

int ReadBytes(GifFileType* file, GifByteType* to, int length) {
  auto* from = static_cast<Bytes*>(file->UserData);
  // Gives what is left when giflib asks for more: with 10 bytes, at 8 and length 4, it copies 2,
  // and the next call returns 0. As at never passes the size, the subtraction cannot wrap.
  const size_t n = std::min(static_cast<size_t>(length), from->bytes->size() - from->at);
  std::memcpy(to, from->bytes->data() + from->at, n);
  from->at += n;
  return static_cast<int>(n);
}

}  // namespace

bool ReadGif(const std::string& path, GifRecording& gif, std::string& error) {
  gif = GifRecording{};
  int code = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &code);
  if (file == nullptr) {
    const char* text = GifErrorString(code);
    error = text != nullptr ? text : "cannot open " + path;
    return false;
  }
  return ReadOpened(file, gif);
}

bool ReadGifBytes(const std::vector<uint8_t>& bytes, GifRecording& gif, std::string& error) {
  gif = GifRecording{};
  // Points to the caller's bytes without copying them. Being local is enough, because ReadOpened
  // closes the file before this function returns.
  Bytes from{&bytes, 0};
  int code = 0;
  GifFileType* file = DGifOpen(&from, ReadBytes, &code);
  if (file == nullptr) {
    const char* text = GifErrorString(code);
    error = text != nullptr ? text : "cannot read the GIF";
    return false;
  }
  return ReadOpened(file, gif);
}
