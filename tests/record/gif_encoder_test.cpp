// The GIF encoder on its own: pages of the test's making coded as the
// recorder codes them, read back with giflib (an independent decoder), each
// frame drawn over the one before as a viewer draws it.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/raster/changes.h"
#include "platform/record/gif_encoder.h"
#include "tests/support/gif_read.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Page;
using platform::Palette;

constexpr int kDelay = 7;

void Set(Page& page, int x, int y, uint8_t colour) {
  page[static_cast<size_t>(y * kScreenWidth + x)] = colour;
}

void Fill(Page& page, int left, int top, int right, int bottom, uint8_t colour) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) Set(page, x, y, colour);
  }
}

// A GIF of `pages`, each shown in its palette: the first whole, each next
// with what changed since the one before, as the graphics service works it
// out and the recorder hands it on.
struct Coded {
  std::vector<uint8_t> bytes;
  std::vector<size_t> frameStarts;
};

Coded Code(const std::vector<std::unique_ptr<Page>>& pages, const std::vector<Palette>& palettes) {
  Coded coded;
  platform::GifEncoder encoder;
  auto shown = std::make_unique<platform::ShownPages>();
  encoder.AddHeader(palettes[0], coded.bytes);
  for (size_t i = 0; i < pages.size(); ++i) {
    const platform::Changes& changes = shown->Show(*pages[i], palettes[i]);
    coded.frameStarts.push_back(coded.bytes.size());
    encoder.AddFrame(shown->now(), palettes[i], i == 0 ? nullptr : &changes, kDelay, coded.bytes);
  }
  coded.bytes.push_back(platform::kGifTrailer);
  return coded;
}

GifRecording Read(const Coded& coded) {
  GifRecording gif;
  std::string error;
  EXPECT_TRUE(ReadGifBytes(coded.bytes, gif, error)) << error;
  EXPECT_TRUE(gif.complete) << gif.stoppedBecause;
  return gif;
}

// The byte that follows a frame's image descriptor and colour table.
int CodeSize(const Coded& coded, size_t frame) {
  const size_t descriptor = coded.frameStarts[frame] + 8;
  const bool local = (coded.bytes[descriptor + 9] & 0x80) != 0;
  return coded.bytes[descriptor + 10 + (local ? 48 : 0)];
}

std::vector<uint32_t> AsVector(const Palette& palette) { return {palette.begin(), palette.end()}; }

// The pages of a case, each made from the one before.
struct Pages {
  std::vector<std::unique_ptr<Page>> pages;
  std::vector<Palette> palettes;
  Page& Next(const Palette& palette = platform::kStandardPalette) {
    pages.push_back(pages.empty() ? std::make_unique<Page>() : std::make_unique<Page>(*pages.back()));
    palettes.push_back(palette);
    return *pages.back();
  }
};

void Noise(Page& page, std::mt19937& random, int left, int top, int right, int bottom, uint32_t colours) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) Set(page, x, y, static_cast<uint8_t>(random() % colours));
  }
}

// Runs of every length up to a few rows, in every colour, from row to row.
void Runs(Page& page, std::mt19937& random) {
  size_t at = 0;
  while (at < page.size()) {
    const size_t length = std::min<size_t>(1 + random() % 1500, page.size() - at);
    std::fill_n(page.begin() + static_cast<std::ptrdiff_t>(at), length, static_cast<uint8_t>(random() % 16));
    at += length;
  }
}

Pages NoiseAndNoiseAgain() {
  std::mt19937 random(1);
  Pages p;
  Noise(p.Next(), random, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 16);
  Noise(p.Next(), random, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 16);
  return p;
}

Pages NoiseThenOtherNoise() {
  // The table fills with strings of two colours, which serve the noise of
  // 16 colours after them worse than a new table does: a clear code, then a
  // new table, full again soon.
  std::mt19937 random(2);
  Pages p;
  Page& page = p.Next();
  Noise(page, random, 0, 0, kScreenWidth - 1, kScreenHeight / 2, 2);
  Noise(page, random, 0, kScreenHeight / 2 + 1, kScreenWidth - 1, kScreenHeight - 1, 16);
  return p;
}

Pages RunsOfEveryLength() {
  std::mt19937 random(3);
  Pages p;
  for (int i = 0; i < 3; ++i) Runs(p.Next(), random);
  return p;
}

// A bar that moves right over a patterned background, with other bars
// beside it at gaps of 24 and 25 pixels (the longest gap that keeps its
// colours, and one more), and a pixel far off.
Pages AMovingPart() {
  Pages p;
  Page& background = p.Next();
  for (size_t i = 0; i < background.size(); ++i) background[i] = static_cast<uint8_t>(i % 3 == 0 ? 9 : 1);
  for (int step = 0; step < 4; ++step) {
    Page& page = p.Next();
    const int left = 100 + 3 * step;
    Fill(page, left, 50, left + 40, 200, 14);
    Fill(page, left + 41 + 24, 60, left + 41 + 24 + 2, 190, static_cast<uint8_t>(step % 2 == 0 ? 4 : 14));
    Fill(page, left - 1 - 25 - 2, 60, left - 1 - 25, 190, static_cast<uint8_t>(step % 2 == 0 ? 2 : 15));
    Set(page, 600, 300, static_cast<uint8_t>(step));
  }
  return p;
}

// The pixels that change have indices 0 to 3 only, over unchanged pixels of
// 14, which a code size of 3 cannot hold: those must be transparent.
Pages FewColoursOverOthers() {
  Pages p;
  Fill(p.Next(), 0, 0, kScreenWidth - 1, kScreenHeight - 1, 14);
  for (int step = 0; step < 3; ++step) {
    Page& page = p.Next();
    for (int x = 20; x < 400; x += 5) Set(page, x + step, 40 + x / 10, static_cast<uint8_t>(x % 4));
  }
  return p;
}

// Every colour among the pixels that change: no index is left for
// transparency.
Pages EveryColourChanges() {
  std::mt19937 random(4);
  Pages p;
  Noise(p.Next(), random, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 2);
  Page& page = p.Next();
  for (uint8_t c = 0; c < 16; ++c) Fill(page, 10 + 20 * c, 10, 29 + 20 * c, 300, c);
  return p;
}

// Nothing changes, then one pixel, then the colours.
Pages SmallAndNoChanges() {
  Pages p;
  Fill(p.Next(), 0, 0, kScreenWidth - 1, kScreenHeight - 1, 7);
  p.Next();
  Set(p.Next(), 639, 349, 7);
  Set(p.Next(), 639, 349, 8);
  Palette other = platform::kStandardPalette;
  other[0] = other[7];
  p.Next(other);
  p.Next(other);
  return p;
}

TEST(GifEncoder, EveryFrameDecodesToItsPage) {
  struct Case {
    const char* name;
    Pages (*make)();
  };
  const Case cases[] = {
      {"noise of every colour, twice: the table fills", NoiseAndNoiseAgain},
      {"noise of two colours, then of 16: the table is cleared", NoiseThenOtherNoise},
      {"runs of every length across rows", RunsOfEveryLength},
      {"a part that moves, with gaps beside it", AMovingPart},
      {"few colours over others", FewColoursOverOthers},
      {"every colour changes", EveryColourChanges},
      {"one pixel, none, and new colours", SmallAndNoChanges},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pages p = c.make();
    const GifRecording gif = Read(Code(p.pages, p.palettes));
    EXPECT_EQ(gif.width, kScreenWidth);
    EXPECT_EQ(gif.height, kScreenHeight);
    EXPECT_EQ(gif.loops, 0);
    EXPECT_EQ(gif.palette, AsVector(p.palettes[0]));
    ASSERT_EQ(gif.frames.size(), p.pages.size());
    for (size_t i = 0; i < p.pages.size(); ++i) {
      SCOPED_TRACE("frame " + std::to_string(i + 1));
      const GifFrame& frame = gif.frames[i];
      EXPECT_TRUE(std::equal(frame.picture.begin(), frame.picture.end(), p.pages[i]->begin(), p.pages[i]->end()));
      EXPECT_EQ(frame.palette, AsVector(p.palettes[i]));
      EXPECT_EQ(frame.localPalette, p.palettes[i] != p.palettes[0]);
      EXPECT_EQ(frame.delay, kDelay);
      EXPECT_EQ(frame.disposal, 1);
      // Where every pixel shows anew (the first frame, new colours), none
      // may be left to the frame before.
      if (i == 0 || p.palettes[i] != p.palettes[i - 1]) {
        EXPECT_EQ(frame.transparent, -1);
      }
    }
  }
}

TEST(GifEncoder, AWholeFrameHasTheLeastCodeSizeForItsIndices) {
  struct Case {
    uint8_t highest;
    int codeSize;
  };
  const Case cases[] = {{0, 2}, {1, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {15, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("indices up to " + std::to_string(c.highest));
    Pages p;
    Page& page = p.Next();
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i / 997 % (c.highest + 1));
    const Coded coded = Code(p.pages, p.palettes);
    EXPECT_EQ(CodeSize(coded, 0), c.codeSize);
    const GifRecording gif = Read(coded);
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_TRUE(std::equal(gif.frames[0].picture.begin(), gif.frames[0].picture.end(), page.begin(), page.end()));
  }
}

TEST(GifEncoder, UnchangedPixelsAreTransparentWhereThatIsSmaller) {
  // Two pixels at opposite corners change over noise: the frame is the
  // whole screen, and all but the two pixels are left to the frame before.
  std::mt19937 random(5);
  Pages p;
  Noise(p.Next(), random, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 16);
  Page& page = p.Next();
  Set(page, 0, 0, static_cast<uint8_t>(page[0] ^ 1));
  Set(page, 639, 349, static_cast<uint8_t>(page[page.size() - 1] ^ 1));
  const Coded coded = Code(p.pages, p.palettes);
  const GifRecording gif = Read(coded);
  ASSERT_EQ(gif.frames.size(), 2u);
  const GifFrame& frame = gif.frames[1];
  EXPECT_EQ(frame.width * frame.height, kScreenWidth * kScreenHeight);
  EXPECT_NE(frame.transparent, -1);
  EXPECT_LT(coded.bytes.size() - coded.frameStarts[1], 2000u);
  EXPECT_TRUE(std::equal(frame.picture.begin(), frame.picture.end(), page.begin(), page.end()));
}

TEST(GifEncoder, AFrameWithNothingBeforeItIsWhole) {
  // Where the page of the frame before is not known, the frame is the whole
  // screen whatever changed.
  Pages p;
  p.Next();
  Set(p.Next(), 5, 5, 3);
  platform::GifEncoder encoder;
  std::vector<uint8_t> bytes;
  encoder.AddHeader(platform::kStandardPalette, bytes);
  encoder.AddFrame(*p.pages[0], p.palettes[0], nullptr, kDelay, bytes);
  encoder.AddFrame(*p.pages[1], p.palettes[1], nullptr, kDelay, bytes);
  bytes.push_back(platform::kGifTrailer);
  GifRecording gif;
  std::string error;
  ASSERT_TRUE(ReadGifBytes(bytes, gif, error)) << error;
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[1].width * gif.frames[1].height, kScreenWidth * kScreenHeight);
  EXPECT_EQ(gif.frames[1].transparent, -1);
  EXPECT_TRUE(gif.frames[1].picture == std::vector<uint8_t>(p.pages[1]->begin(), p.pages[1]->end()));
}

}  // namespace
