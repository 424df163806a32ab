// The canvas screen: the one screen of the browser build. The page script
// (web/page.js) owns the canvas and the keyboard; this file holds only the
// conversation with it:
//
//   Show   the page in the palette as displayed, as 640 x 350 RGBA pixels,
//          with the colour indices and the palette for "Save picture"
//   Pump   takes the codes typed so far and the gamepad buttons pressed;
//          with none, waits for the next without holding the browser up
//          (ASYNCIFY: the program's stack is put aside while the page runs,
//          and resumed when the wait is over)
//   close  tells the page that the program has ended
//
// and hands on the program's words: the caption, the key whose choice is in
// force (the page marks its control), what the picture shows (one fact a
// line, which the page says to a screen reader) and the end of a session
// played as the keyboard.
//
// It cannot show anything while the program is busy: the browser paints the
// canvas only once the program waits for a key, which it does after every
// frame. The page takes the session file and the GIF from the program's
// files in memory (platform/os/files_web.h, canvas_sessions.cpp and
// web/program.js).

#include <emscripten.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/raster/convert.h"
#include "platform/keys/keyqueue.h"
#include "platform/keys/pad.h"
#include "platform/os/deadline.h"
#include "platform/screen/canvas/canvas.h"

namespace platform {

namespace {

// Entries taken from the page in one go; more wait for the next call.
constexpr int kKeyBatch = 64;

// The page's side of the conversation, in web/page.js.
// `frame`: the frame's number as the native recording counts them, 0 for a
// page shown that is no frame.
EM_JS(void, ShowOnPage, (const uint32_t* pixels, const uint8_t* page, const uint32_t* palette, int frame), {
  Module.armsimShow(pixels, page, palette, frame);
});
// The words to show around the picture, where the page takes them.
EM_JS(void, CaptionOnPage, (const char* text), {
  if (Module.armsimCaption) Module.armsimCaption(UTF8ToString(text));
});
// The key whose choice is in force, which the page's controls mark.
EM_JS(void, ChooseOnPage, (int code), {
  if (Module.armsimChosenKey) Module.armsimChosenKey(code);
});
// What the picture shows, one fact a line.
EM_JS(void, DescribeOnPage, (const char* text), {
  if (Module.armsimDescribe) Module.armsimDescribe(UTF8ToString(text));
});
EM_JS(void, PlayedOnPage, (), {
  if (Module.armsimPlayed) Module.armsimPlayed();
});
EM_JS(int, TakeTypedKeys, (uint16_t* entries, int capacity), {
  return Module.armsimTakeKeys(entries, capacity);
});
// Resolves when a key is typed or after `timeoutMs` (never, with -1).
EM_ASYNC_JS(void, WaitForKey, (int timeoutMs), {
  await Module.armsimWaitForKey(timeoutMs);
});
EM_JS(void, EndOnPage, (), {
  Module.armsimEnded();
});

// A canvas's ImageData holds the bytes R, G, B, A: read as one 32-bit
// little-endian word, 0xAABBGGRR.
uint32_t CanvasPixel(uint32_t rgb) {
  const uint32_t red = (rgb >> 16) & 0xFF;
  const uint32_t green = (rgb >> 8) & 0xFF;
  const uint32_t blue = rgb & 0xFF;
  return 0xFF000000u | blue << 16 | green << 8 | red;
}

class Canvas final : public Screen {
 public:
  ~Canvas() override { EndOnPage(); }

  void Show(const Page& page, const Palette& palette, const Changes&, int frame) override {
    PixelTable table;
    for (size_t i = 0; i < table.size(); ++i) table[i] = CanvasPixel(palette[i]);
    ConvertPage(page, table, pixels_.data(), kScreenWidth);
    ShowOnPage(pixels_.data(), page.data(), palette.data(), frame);
  }

  void SetCaption(const std::string& text) override { CaptionOnPage(text.c_str()); }

  void SetChosenKey(uint8_t code) override { ChooseOnPage(code); }

  void SetDescription(const std::string& text) override { DescribeOnPage(text.c_str()); }

  void Played() override { PlayedOnPage(); }

  void Pump(const Wait& wait) override {
    if (Take() > 0) return;
    // Nothing but a key can come here: a wait for anything is a wait for a
    // key, up to the deadline where there is one.
    WaitForKey(MillisecondsUntil(wait.until));
    Take();
  }

 private:
  // Moves the keys typed and the pad buttons pressed so far into the key
  // queue (entries as pad.h has them: below kPadEntry a code); returns how
  // many.
  int Take() {
    std::array<uint16_t, kKeyBatch> entries;
    const int count = TakeTypedKeys(entries.data(), kKeyBatch);
    for (int i = 0; i < count; ++i) {
      const uint16_t entry = entries[static_cast<size_t>(i)];
      if (entry < kPadEntry) {
        PushKey(static_cast<uint8_t>(entry));
      } else if (entry - kPadEntry < kPadButtonCount) {
        PushPad(static_cast<PadButton>(entry - kPadEntry));
      }
    }
    return count;
  }

  std::array<uint32_t, kScreenWidth * kScreenHeight> pixels_ = {};
};

}  // namespace

std::unique_ptr<Screen> OpenCanvas() { return std::make_unique<Canvas>(); }

}  // namespace platform
