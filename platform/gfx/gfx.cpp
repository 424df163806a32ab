// The graphics mode: the two pages, the palette, the drawing state and the
// screen that shows the visual page. Drawing itself is done in the raster
// room (draw.h, text.h); this file holds the state it is handed, and the
// session around it: the settings, the screen, the recording.

#include "platform/gfx/gfx.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/held_pages.h"
#include "platform/gfx/page_on_view.h"
#include "platform/keys/key_names.h"
#include "platform/keys/keyboard.h"
#include "platform/raster/changes.h"
#include "platform/raster/draw.h"
#include "platform/raster/font.h"
#include "platform/raster/page.h"
#include "platform/raster/text.h"
#include "platform/record/png_file.h"
#include "platform/record/recorder.h"
#include "platform/record/session_io.h"
#include "platform/report/report.h"
#include "platform/keys/key_clock.h"
#include "platform/keys/key_source.h"
#include "platform/keys/keyqueue.h"
#include "platform/screen/screen.h"
#include "platform/session/choose_screen.h"
#include "platform/session/font_files.h"
#include "platform/session/paths.h"
#include "platform/session/playback.h"
#include "platform/session/settings.h"
#include "platform/session/standard_streams.h"

namespace {

using namespace platform;

constexpr int kBadSettingStatus = 2;
constexpr int kNoScreenStatus = 1;
constexpr int kWriteFailedStatus = 1;
constexpr Rect kWholeScreen = {0, 0, kScreenWidth - 1, kScreenHeight - 1};

// A stroked font by number; the others draw no text.
struct FontSlot {
  const char* file = nullptr;  // none: the number names no font
  FontWithMemo font = {};  // with the last text drawn in it
  bool tried = false;  // looked for once; a failure is reported once
  bool loaded = false;
};

// The drawing state that the graphics calls share and leave in force from
// one call to the next, as programs written against them rely on. Its
// defaults here are the state that initgraph enters, written once.
struct DrawingState {
  int activePage = 0;
  int visualPage = 0;
  Palette palette = kStandardPalette;  // as displayed: entry 0 follows setbkcolor

  uint8_t colour = 15;
  int fillPattern = 1;
  uint8_t fillColour = 15;
  Rect viewport = kWholeScreen;
  bool clipping = true;

  int textFont = 0;
  int textDirection = 0;
  int textMagnification = 1;
  int textHorizontal = 0;
  int textVertical = 2;
  std::array<FontSlot, 4> fonts = {{{}, {"rowmant.jhf"}, {}, {"futural.jhf"}}};
};

// What lasts from initgraph to closegraph besides the drawing state.
struct Session {
  Settings settings;
  std::string fontFolder;  // where the fonts are looked for first
  std::unique_ptr<Screen> screen;
  bool recording = false;
  // ARMSIM_RECORD_KEYS's file, begun and locked; null where none is written.
  std::unique_ptr<SessionWriter> keyFile;
  // ARMSIM_PLAY's keys, read whole before the session began.
  std::vector<SessionKey> playback;
  bool writeFailed = false;  // a frame or the screenshot could not be written
  int framesShown = 0;       // setvisualpage calls so far
  int64_t lastKeyMs = 0;     // the time of the key that getch delivered last
};

// The words the program wants shown around the picture, and the key whose
// choice is in force; kept across sessions, as the program may set them
// before entering the mode.
std::string caption;
uint8_t chosenKey = 0;
// Likewise, what the picture shows in words, and who is told before a page
// is shown.
std::string description;
ShowObserver showObserver = nullptr;

// The two pages: the screen's memory, one colour index a pixel, reached
// through the gate that draws what is held back first (held_pages.h).
HeldPages pages;
// The pages as shown, for working out what each page shown changed.
ShownPages shownPages;
DrawingState state;
Session session;

// A bad setting or a screen that cannot be had: the one place that ends the
// process on entering the graphics mode.
[[noreturn]] void Fail(int status, const std::string& message) {
  Report(message);
  std::exit(status);
}

uint8_t ColourIndex(int value) { return static_cast<uint8_t>(value & (kColourCount - 1)); }

Page& ActivePage() { return pages.Open(state.activePage); }
Page& VisualPage() { return pages.Open(state.visualPage); }

// Where the drawing calls draw: the active page, through the viewport.
Place DrawingPlace() {
  return {state.activePage, state.viewport.left, state.viewport.top, state.clipping ? state.viewport : kWholeScreen};
}

FontSlot* CurrentFont() {
  if (state.textFont < 0 || state.textFont >= static_cast<int>(state.fonts.size())) return nullptr;
  FontSlot& slot = state.fonts[static_cast<size_t>(state.textFont)];
  if (slot.file == nullptr) return nullptr;
  if (!slot.tried) {
    slot.tried = true;
    const std::string path = FindFontFile(session.fontFolder, slot.file);
    std::string error;
    Font font;
    slot.loaded = LoadFont(path, font, error);
    if (slot.loaded) slot.font = FontWithMemo(std::move(font));
    if (!slot.loaded) {
      Warn("font " + std::to_string(state.textFont) + " (" + path + "): " + error + "; its texts are not drawn");
    }
  }
  return slot.loaded ? &slot : nullptr;
}

// Shows the visual page on the screen, telling it what changed since the
// page shown before: worked out only where a screen or a recording takes
// it. `frame` is the frame's number, 0 for a page shown that is no frame.
const Changes& ShowVisualPage(int frame) {
  static const Changes kEverything;
  if ((session.screen == nullptr || !session.screen->ShowsPages()) && !session.recording) {
    shownPages.Reset();
    if (session.screen != nullptr) session.screen->Show(VisualPage(), state.palette, kEverything, frame);
    return kEverything;
  }
  const Changes& changes = shownPages.Show(VisualPage(), state.palette);
  if (session.screen != nullptr) session.screen->Show(shownPages.now(), state.palette, changes, frame);
  return changes;
}

// The frames recorded so far are complete: the recording is closed, as
// nothing else will close it once the display is lost.
void StopRecordingForGood() {
  std::string ignored;
  StopRecording(KeyClockTime(KeyClockNow()), ignored);
}

// Every code that getch delivers, with its time on the session's clock:
// into the session file where one is written. A key that cannot be written
// ends the file, as a frame that cannot be written ends the recording.
void KeyDelivered(int code, int64_t ms) {
  session.lastKeyMs = ms;
  if (session.keyFile == nullptr) return;
  std::string error;
  if (!session.keyFile->Add({ms, static_cast<uint8_t>(code)}, error)) {
    Report(error + "; the session file stops here");
    session.keyFile.reset();
    session.writeFailed = true;
  }
}

// --- The steps of initgraph ---

// The settings, from UseSettings or the environment.
void TakeTheSettings() {
  std::string error;
  if (!TakeSettings(session.settings, error)) Fail(kBadSettingStatus, error);
}

// The drawing state at its defaults, both pages blank, nothing shown yet.
void EnterTheMode(const char* path) {
  state = DrawingState{};
  pages.Clear();
  shownPages.Reset();
  session.fontFolder = path == nullptr ? "" : path;
  session.writeFailed = false;
  session.framesShown = 0;
  session.lastKeyMs = 0;
}

// A keyboard that cannot be had where armsim runs is found before anything
// is written: armsim cannot run so.
void CheckTheKeyboard() {
  std::string error;
  if (!KeysCanBeHad(session.settings, error)) Fail(kNoScreenStatus, error);
}

// The paths that the session writes and reads, found wrong before it
// begins: settings that clash and a session file that cannot be played are
// bad settings; then a path that cannot be written.
void CheckThePaths() {
  const Settings& settings = session.settings;
  std::string error;
  if (!PathsAgree(settings, error)) Fail(kBadSettingStatus, error);
  session.playback.clear();
  if (!settings.playFile.empty() && !ReadSessionFile(settings.playFile, session.playback, error)) {
    Fail(kBadSettingStatus, error + "; nothing was played");
  }
  if (!PathsWritable(settings, error)) Fail(kWriteFailedStatus, error);
}

// The recordings, each locked before anything in it changes: the session
// file is claimed first and begun last, so that nothing is emptied where a
// recording that comes after it is refused (another armsim writing it, a
// folder that holds an earlier recording).
void StartTheRecording() {
  const Settings& settings = session.settings;
  std::string error;
  session.keyFile.reset();
  if (!settings.recordKeysFile.empty()) {
    session.keyFile = std::make_unique<SessionWriter>(KeyName);
    if (!session.keyFile->Claim(settings.recordKeysFile, error)) Fail(kWriteFailedStatus, error);
  }
  session.recording = !settings.recordDir.empty();
  // Headless keys come with no timing, but for those of a session file.
  const FrameTimes times =
      settings.video == Video::kHeadless && settings.playFile.empty() ? FrameTimes::kFixed : FrameTimes::kMeasured;
  const RecordingStart started =
      session.recording ? StartRecording(settings.recordDir, times, error) : RecordingStart::kStarted;
  if (started != RecordingStart::kStarted) {
    // The session file's claim is given up: what was there stays as it was.
    session.keyFile.reset();
    Fail(started == RecordingStart::kHoldsARecording ? kBadSettingStatus : kWriteFailedStatus, error);
  }
  if (session.keyFile != nullptr && !session.keyFile->Begin(error)) Fail(kWriteFailedStatus, error);
}

// The screen, opened before the recordings begin: where it cannot be had,
// armsim cannot run, and the files of an earlier session are left as they
// were (a GIF, a session file, a record folder without a frame log).
void OpenTheScreen() {
  std::string error;
  session.screen = OpenScreen(session.settings, error);
  if (session.screen == nullptr) Fail(kNoScreenStatus, error);
  if (!session.settings.playFile.empty()) {
    const bool device = session.screen->ShowsPages();
    session.screen = PlayBack(std::move(session.screen), {std::move(session.playback), PlaySpeed(session.settings),
                                                          session.settings.playThenKeyboard, device});
  }
}

// The screen takes the keys and shows the visual page, the recordings begun.
void ShowTheScreen() {
  SetLostDisplayHook(StopRecordingForGood);
  SetKeyRecorder(KeyDelivered);
  ClearKeys();
  SetKeySource(session.settings.keysFromQueueOnly ? nullptr : session.screen.get());
  if (!caption.empty()) session.screen->SetCaption(caption);
  if (chosenKey != 0) session.screen->SetChosenKey(chosenKey);
  if (!description.empty()) session.screen->SetDescription(description);
  ShowVisualPage(0);
}

}  // namespace

void initgraph(int16_t*, int16_t*, const char* path) {
  KeepStandardStreamsOpen();
  TakeTheSettings();
  EnterTheMode(path);
  CheckTheKeyboard();
  CheckThePaths();
  OpenTheScreen();
  StartTheRecording();
  ShowTheScreen();
}

void closegraph() {
  std::string error;
  const std::string& screenshot = session.settings.screenshotFile;
  if (!screenshot.empty() && !WriteScreenshot(screenshot, VisualPage(), state.palette, error)) {
    Report(error);
    session.writeFailed = true;
  }
  // The last page left the screen with the key that ended the session.
  if (!StopRecording(KeyClockTime(session.lastKeyMs), error)) {
    Report(error);
    session.writeFailed = true;
  }
  if (session.screen != nullptr && session.screen->WriteFailed()) session.writeFailed = true;
  session.recording = false;
  session.keyFile.reset();
  SetKeySource(nullptr);
  SetKeyRecorder(nullptr);
  SetLostDisplayHook(nullptr);
  session.screen.reset();
  if (session.writeFailed) std::exit(kWriteFailedStatus);
}

void cleardevice() {
  ActivePage().fill(0);
}

void setactivepage(int page) {
  if (page >= 0 && page < kPageCount) state.activePage = page;
}

void setvisualpage(int page) {
  if (page < 0 || page >= kPageCount) return;
  state.visualPage = page;
  if (showObserver != nullptr) showObserver();
  const Changes& changes = ShowVisualPage(++session.framesShown);
  // The session's clock starts with the first frame. A frame's time is that
  // of the key that brought it about, so that a session played back from
  // its keys records the same delays as when it was typed.
  if (session.framesShown == 1) StartKeyClock(KeyClock::now());
  const KeyClock::time_point shownAt = KeyClockTime(session.framesShown == 1 ? 0 : session.lastKeyMs);
  if (session.recording) {
    std::string error;
    if (!RecordFrame(shownPages.now(), state.palette, changes, page, shownAt, error)) {
      // The frames written so far stay; the session goes on unrecorded and
      // ends with a failing status.
      Report(error + "; recording stopped");
      session.recording = false;
      session.writeFailed = true;
    }
  }
}

void setbkcolor(int value) {
  state.palette[0] = kStandardPalette[ColourIndex(value)];
  ShowVisualPage(0);
}

void setcolor(int value) { state.colour = ColourIndex(value); }

int getcolor() { return state.colour; }

void setviewport(int left, int top, int right, int bottom, int clip) {
  if (left < 0 || top < 0 || right >= kScreenWidth || bottom >= kScreenHeight || left > right ||
      top > bottom) {
    return;
  }
  state.viewport = {left, top, right, bottom};
  state.clipping = clip != 0;
}

void setfillstyle(int pattern, int value) {
  state.fillPattern = pattern;
  state.fillColour = ColourIndex(value);
}

void line(int x1, int y1, int x2, int y2) { pages.Line(DrawingPlace(), x1, y1, x2, y2, state.colour); }

void bar(int left, int top, int right, int bottom) {
  FillRect(pages.Open(DrawingPlace()), left, top, right, bottom, FillPattern(state.fillPattern), state.fillColour);
}

void fillpoly(int count, const int16_t* points) {
  if (count <= 0 || points == nullptr) return;
  pages.Polygon(DrawingPlace(), count, points, FillPattern(state.fillPattern), state.fillColour, state.colour);
}

void settextstyle(int font, int direction, int charsize) {
  state.textFont = font;
  state.textDirection = direction == 1 ? 1 : 0;
  state.textMagnification = charsize;
}

void settextjustify(int horizontal, int vertical) {
  if (horizontal >= 0 && horizontal <= 2) state.textHorizontal = horizontal;
  if (vertical >= 0 && vertical <= 2) state.textVertical = vertical;
}

void outtextxy(int x, int y, const char* text) {
  if (text == nullptr) return;
  FontSlot* slot = CurrentFont();
  if (slot == nullptr) return;
  const TextLayout layout = {TextScale(state.textMagnification), state.textDirection, state.textHorizontal,
                             state.textVertical};
  DrawText(pages.Open(DrawingPlace()), slot->font, layout, x, y, text, state.colour);
}

unsigned getpixel(int x, int y) {
  x += state.viewport.left;
  y += state.viewport.top;
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return ActivePage()[static_cast<size_t>(y * kScreenWidth + x)];
}

namespace platform {

void SetCaption(const std::string& text, uint8_t chosen) {
  caption = text;
  chosenKey = chosen;
  if (session.screen == nullptr) return;
  session.screen->SetCaption(caption);
  session.screen->SetChosenKey(chosenKey);
}

const std::string& Caption() { return caption; }

uint8_t ChosenKey() { return chosenKey; }

void SetDescription(const std::string& text) {
  description = text;
  if (session.screen != nullptr) session.screen->SetDescription(description);
}

const std::string& Description() { return description; }

void SetShowObserver(ShowObserver observer) { showObserver = observer; }

const Page& PageOnView() {
  return VisualPage();
}

const Palette& PaletteOnView() { return state.palette; }

}  // namespace platform
