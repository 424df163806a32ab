// The graphics mode: the two pages, the palette, the drawing state and the
// screen that shows the visual page. Drawing itself is done by draw.cpp and
// text.cpp; this file holds the state they are handed.

#include "platform/gfx.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/draw.h"
#include "platform/font.h"
#include "platform/keyqueue.h"
#include "platform/page.h"
#include "platform/png_file.h"
#include "platform/recorder.h"
#include "platform/screen.h"
#include "platform/screens.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace {

using namespace platform;

constexpr int kBadSettingStatus = 2;
constexpr int kNoScreenStatus = 1;
constexpr int kLostScreenStatus = 1;
constexpr int kWriteFailedStatus = 1;
constexpr const char* kSystemFontFolder = "/usr/share/hershey-fonts";

// The stroked fonts by number; the others draw no text.
struct FontSlot {
  const char* file;
  Font font;
  bool tried = false;  // looked for once; a failure is reported once
  bool loaded = false;
  TextMemo lastText = {};  // the last text drawn in this font
};

std::array<Page, kPageCount> pages;
int activePage = 0;
int visualPage = 0;
Palette palette = kStandardPalette;  // as displayed: entry 0 follows setbkcolor

uint8_t colour = 15;
int fillPattern = 1;
uint8_t fillColour = 15;
Rect viewport = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
bool clipping = true;

int textFont = 0;
int textDirection = 0;
int textMagnification = 1;
int textHorizontal = 0;
int textVertical = 2;

std::array<FontSlot, 4> fonts = {{{nullptr, {}}, {"rowmant.jhf", {}}, {nullptr, {}}, {"futural.jhf", {}}}};
std::string fontFolder;

Settings settings;
std::unique_ptr<Screen> screen;
bool recording = false;
bool writeFailed = false;  // a frame or the screenshot could not be written

// A polygon's outline, held back from the page for as long as the lines
// drawn after it run along its edges, from the first, in the same
// direction: those lines cover exactly its pixels, so once they have drawn
// every edge nothing of it would be left, and it is never drawn. A bevelled
// shape (a fill, then its rim in two colours) is drawn so. Anything else that
// draws, reads or shows a page first draws the outline as it would have been
// drawn, then the lines that ran along it again, over it: the page ends as if
// the outline had been drawn at once.
struct HeldOutline {
  static constexpr int kMostPoints = 8;  // larger polygons are outlined at once

  bool held = false;
  Target target;
  uint8_t colour;
  int count;
  std::array<int16_t, 2 * kMostPoints> points;
  int covered;  // the edges the lines have run along so far, from the first
  std::array<uint8_t, kMostPoints> coverColours;  // those lines' colours
};

HeldOutline outline;

void DrawEdge(const Target& target, const int16_t* points, int count, int i, uint8_t edgeColour) {
  const int j = i + 1 < count ? i + 1 : 0;
  DrawLine(target, points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], edgeColour);
}

bool SameTarget(const Target& a, const Target& b) {
  return a.page == b.page && a.originX == b.originX && a.originY == b.originY && a.clip == b.clip;
}

// Whether the line is the held outline's next edge, drawn through its target.
bool RunsAlongNextEdge(const Target& target, int x1, int y1, int x2, int y2) {
  if (!SameTarget(target, outline.target)) return false;
  const int i = outline.covered;
  const int j = i + 1 < outline.count ? i + 1 : 0;
  return x1 == outline.points[2 * i] && y1 == outline.points[2 * i + 1] && x2 == outline.points[2 * j] &&
         y2 == outline.points[2 * j + 1];
}

// Draws the held outline, if any, and the lines that ran along it since.
void DrawHeldOutline() {
  if (!outline.held) return;
  outline.held = false;
  const int16_t* points = outline.points.data();
  for (int i = 0; i < outline.count; ++i) DrawEdge(outline.target, points, outline.count, i, outline.colour);
  for (int i = 0; i < outline.covered; ++i) {
    DrawEdge(outline.target, points, outline.count, i, outline.coverColours[static_cast<size_t>(i)]);
  }
}

[[noreturn]] void Fail(int status, const std::string& message) {
  std::fprintf(stderr, "armsim: %s\n", message.c_str());
  std::exit(status);
}

uint8_t ColourIndex(int value) { return static_cast<uint8_t>(value & (kColourCount - 1)); }

Target DrawingTarget() {
  const Rect screenRect = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  return {&pages[static_cast<size_t>(activePage)], viewport.left, viewport.top,
          clipping ? viewport : screenRect};
}

// The first folder in which the font file is, the initgraph path first.
std::string FindFontFile(const char* file) {
  const std::string local = fontFolder.empty() ? file : fontFolder + "/" + file;
  if (access(local.c_str(), F_OK) == 0) return local;
  return std::string(kSystemFontFolder) + "/" + file;
}

FontSlot* CurrentFont() {
  if (textFont < 0 || textFont >= static_cast<int>(fonts.size())) return nullptr;
  FontSlot& slot = fonts[static_cast<size_t>(textFont)];
  if (slot.file == nullptr) return nullptr;
  if (!slot.tried) {
    slot.tried = true;
    const std::string path = FindFontFile(slot.file);
    std::string error;
    slot.loaded = LoadFont(path, slot.font, error);
    if (!slot.loaded) {
      std::fprintf(stderr, "armsim: warning: font %d (%s): %s; its texts are not drawn\n", textFont,
                   path.c_str(), error.c_str());
    }
  }
  return slot.loaded ? &slot : nullptr;
}

// Whether a file can be created or replaced at `path`; if not, why.
bool Writable(const std::string& path, std::string& reason) {
  bool ok = false;
  if (access(path.c_str(), F_OK) == 0) {
    ok = access(path.c_str(), W_OK) == 0;
  } else {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    ok = access(folder.c_str(), W_OK | X_OK) == 0;
  }
  if (!ok) reason = std::strerror(errno);
  return ok;
}

// A file opened later must never take the number of a closed standard
// stream: the headless keyboard would read it as keys, and warnings would
// land in frames.tsv or in a frame. A closed one is opened on /dev/null, so
// that reading it is the end of input and writing to it goes nowhere.
void KeepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

void ResetDrawingState() {
  outline.held = false;
  for (Page& page : pages) page.fill(0);
  activePage = 0;
  visualPage = 0;
  palette = kStandardPalette;
  colour = 15;
  fillPattern = 1;
  fillColour = 15;
  viewport = {0, 0, kScreenWidth - 1, kScreenHeight - 1};
  clipping = true;
  textFont = 0;
  textDirection = 0;
  textMagnification = 1;
  textHorizontal = 0;
  textVertical = 2;
  for (FontSlot& slot : fonts) {
    slot.tried = false;
    slot.loaded = false;
    slot.lastText = {};
  }
}

}  // namespace

namespace platform {

void LoseDisplay(const std::string& reason) {
  std::fprintf(stderr, "armsim: lost the display (%s)\n", reason.c_str());
  // The frames recorded so far are complete; the recording is closed here,
  // as nothing else will close it. The status is 1 whatever that gives.
  std::string ignored;
  StopRecording(ignored);
  std::fflush(stdout);
  // _exit, not exit: exit would run the destructors, and the screen's would
  // wait for a display that never answers.
  _exit(kLostScreenStatus);
}

}  // namespace platform

void initgraph(int16_t*, int16_t*, const char* path) {
  KeepStandardStreamsOpen();
  std::string error;
  if (!ReadSettings(settings, error)) Fail(kBadSettingStatus, error);
  ResetDrawingState();
  fontFolder = path == nullptr ? "" : path;
  writeFailed = false;

  if (!settings.screenshotFile.empty() && !Writable(settings.screenshotFile, error)) {
    Fail(kWriteFailedStatus, "cannot write the screenshot " + settings.screenshotFile + ": " + error);
  }
  recording = !settings.recordDir.empty();
  const FrameTimes times = settings.video == Video::kHeadless ? FrameTimes::kFixed : FrameTimes::kMeasured;
  if (recording && !StartRecording(settings.recordDir, times, error)) Fail(kWriteFailedStatus, error);

  screen = OpenScreen(settings, error);
  if (screen == nullptr) Fail(kNoScreenStatus, error);
  ClearKeys();
  SetKeySource(screen.get());
  screen->Show(pages[0], palette);
}

void closegraph() {
  DrawHeldOutline();
  if (!settings.screenshotFile.empty()) {
    std::string error;
    if (!WritePng(settings.screenshotFile, pages[static_cast<size_t>(visualPage)], palette, error)) {
      std::fprintf(stderr, "armsim: cannot write the screenshot %s: %s\n",
                   settings.screenshotFile.c_str(), error.c_str());
      writeFailed = true;
    }
  }
  std::string error;
  if (!StopRecording(error)) {
    std::fprintf(stderr, "armsim: %s\n", error.c_str());
    writeFailed = true;
  }
  recording = false;
  SetKeySource(nullptr);
  screen.reset();
  if (writeFailed) std::exit(kWriteFailedStatus);
}

void cleardevice() {
  DrawHeldOutline();
  pages[static_cast<size_t>(activePage)].fill(0);
}

void setactivepage(int page) {
  if (page >= 0 && page < kPageCount) activePage = page;
}

void setvisualpage(int page) {
  if (page < 0 || page >= kPageCount) return;
  DrawHeldOutline();
  visualPage = page;
  const Page& shown = pages[static_cast<size_t>(page)];
  if (screen != nullptr) screen->Show(shown, palette);
  if (recording) {
    std::string error;
    if (!RecordFrame(shown, palette, page, error)) {
      // The frames written so far stay; the session goes on unrecorded and
      // ends with a failing status.
      std::fprintf(stderr, "armsim: %s; recording stopped\n", error.c_str());
      recording = false;
      writeFailed = true;
    }
  }
}

void setbkcolor(int value) {
  DrawHeldOutline();
  palette[0] = kStandardPalette[ColourIndex(value)];
  if (screen != nullptr) screen->Show(pages[static_cast<size_t>(visualPage)], palette);
}

void setcolor(int value) { colour = ColourIndex(value); }

int getcolor() { return colour; }

void setviewport(int left, int top, int right, int bottom, int clip) {
  if (left < 0 || top < 0 || right >= kScreenWidth || bottom >= kScreenHeight || left > right ||
      top > bottom) {
    return;
  }
  viewport = {left, top, right, bottom};
  clipping = clip != 0;
}

void setfillstyle(int pattern, int value) {
  fillPattern = pattern;
  fillColour = ColourIndex(value);
}

void line(int x1, int y1, int x2, int y2) {
  const Target target = DrawingTarget();
  if (outline.held && RunsAlongNextEdge(target, x1, y1, x2, y2)) {
    DrawLine(target, x1, y1, x2, y2, colour);
    outline.coverColours[static_cast<size_t>(outline.covered++)] = colour;
    // Every edge drawn over: the outline would not show.
    if (outline.covered == outline.count) outline.held = false;
    return;
  }
  DrawHeldOutline();
  DrawLine(target, x1, y1, x2, y2, colour);
}

void bar(int left, int top, int right, int bottom) {
  DrawHeldOutline();
  FillRect(DrawingTarget(), left, top, right, bottom, FillPattern(fillPattern), fillColour);
}

void fillpoly(int count, const int16_t* points) {
  if (count <= 0 || points == nullptr) return;
  DrawHeldOutline();
  const Target target = DrawingTarget();
  FillPolygon(target, count, points, FillPattern(fillPattern), fillColour);
  if (count > HeldOutline::kMostPoints) {
    for (int i = 0; i < count; ++i) DrawEdge(target, points, count, i, colour);
    return;
  }
  outline.held = true;
  outline.target = target;
  outline.colour = colour;
  outline.count = count;
  std::copy(points, points + 2 * count, outline.points.begin());
  outline.covered = 0;
}

void settextstyle(int font, int direction, int charsize) {
  textFont = font;
  textDirection = direction == 1 ? 1 : 0;
  textMagnification = charsize;
}

void settextjustify(int horizontal, int vertical) {
  if (horizontal >= 0 && horizontal <= 2) textHorizontal = horizontal;
  if (vertical >= 0 && vertical <= 2) textVertical = vertical;
}

void outtextxy(int x, int y, const char* text) {
  if (text == nullptr) return;
  DrawHeldOutline();
  FontSlot* slot = CurrentFont();
  if (slot == nullptr) return;
  const TextLayout layout = {TextScale(textMagnification), textDirection, textHorizontal, textVertical};
  DrawText(DrawingTarget(), slot->font, layout, x, y, text, colour, &slot->lastText);
}

unsigned getpixel(int x, int y) {
  DrawHeldOutline();
  x += viewport.left;
  y += viewport.top;
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return pages[static_cast<size_t>(activePage)][static_cast<size_t>(y * kScreenWidth + x)];
}
