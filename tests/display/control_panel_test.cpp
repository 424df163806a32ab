// The control panel: where each gauge's thumb stands for a joint value, the
// clamp status button and its label in both states, what a redraw leaves of
// the one before, and the panel as the built program shows it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "arm/kinematics.h"
#include "arm/state.h"
#include "display/display.h"
#include "platform/gfx/gfx.h"
#include "platform/keys/key_source.h"
#include "platform/keys/keyqueue.h"
#include "tests/support/headless.h"
#include "tests/support/pixels.h"
#include "tests/support/png_read.h"
#include "tests/support/run_armsim.h"

namespace {

// In control-area coordinates: the screen pixel (4, 279) is (0, 0).
constexpr int kOriginX = 4;
constexpr int kOriginY = 279;
constexpr Box kPanel = {0, 0, 632, 67};
constexpr Box kButton = {40, 40, 590, 60};
constexpr Box kButtonInside = {41, 41, 589, 59};

// The first column of each gauge's thumb; every thumb is 9 columns wide and
// spans rows 12 to 28.
using ThumbColumns = std::array<int, 3>;
constexpr ThumbColumns kInitialThumbs = {111, 350, 471};

struct Picture {
  ThumbColumns thumbs;
  int buttonType;                      // 0 raised, 1 sunken
  const std::vector<unsigned>* label;  // the inside of the button, row by row
};

// Every pixel of the control panel: three sunken troughs filled light grey,
// each with a raised thumb, and the button with its label over the light
// blue of the control area.
int PanelColour(const Picture& picture, int x, int y) {
  for (int gauge = 0; gauge < 3; ++gauge) {
    const int left = 40 + 200 * gauge;
    const Box trough = {left, 10, left + 150, 30};
    if (!trough.Contains(x, y)) continue;
    const int thumb = picture.thumbs[static_cast<size_t>(gauge)];
    if (const int bevel = BevelColour({thumb, 12, thumb + 8, 28}, 0, x, y); bevel != kNotOnOutline) return bevel;
    if (const int bevel = BevelColour(trough, 1, x, y); bevel != kNotOnOutline) return bevel;
    return 7;
  }
  if (const int bevel = BevelColour(kButton, picture.buttonType, x, y); bevel != kNotOnOutline) return bevel;
  if (kButtonInside.Contains(x, y)) {
    const int width = kButtonInside.x2 - kButtonInside.x1 + 1;
    return static_cast<int>(
        (*picture.label)[static_cast<size_t>((y - kButtonInside.y1) * width + x - kButtonInside.x1)]);
  }
  return 9;
}

void SetJoints(int16_t theta1, int16_t phi2, int16_t phi3) {
  a1theta = theta1;
  a2phi = phi2;
  a3phi = phi3;
}

class ControlPanel : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    platform::SetKeySource(nullptr);
    platform::ClearKeys();
    setbkcolor(7);

    // The label on the light blue, as the centred sans-serif text at
    // (320, 46) draws it, in each of its two colours.
    setactivepage(1);
    setviewport(kOriginX, kOriginY, 636, 346, 1);
    settextstyle(3, 0, 1);
    settextjustify(1, 1);
    for (int colour : {8, 15}) {
      setfillstyle(1, 9);
      bar(kButtonInside.x1, kButtonInside.y1, kButtonInside.x2, kButtonInside.y2);
      setcolor(colour);
      outtextxy(320, 46, "Clamp Status");
      (colour == 8 ? darkLabel : whiteLabel) = Snapshot(kButtonInside);
    }
    setviewport(0, 0, 639, 349, 1);

    // Both pages as the program hands them over.
    cleardevice();
    DrawInterface();
    setactivepage(0);
    cleardevice();
    DrawInterface();
    SetStartValues();
    Modify(0);
  }

  Picture Expected(const ThumbColumns& thumbs, int16_t clamp) const {
    return {thumbs, clamp != 0 ? 0 : 1, clamp != 0 ? &darkLabel : &whiteLabel};
  }

  std::vector<unsigned> darkLabel, whiteLabel;
};

TEST_F(ControlPanel, TheLabelIsThere) {
  EXPECT_GT(std::count(darkLabel.begin(), darkLabel.end(), 8u), 0);
  EXPECT_GT(std::count(whiteLabel.begin(), whiteLabel.end(), 15u), 0);
}

struct ThumbCase {
  std::string name;
  int16_t theta1, phi2, phi3;
  ThumbColumns thumbs;
};

TEST_F(ControlPanel, ThumbsStandWhereTheJointValuesPutThem) {
  const std::vector<ThumbCase> cases = {
      {"initial pose: offsets 70, 109.375, 30.625", -90, 90, -90, kInitialThumbs},
      {"gauge 1 at its lower limit", -190, 90, -90, {41, 350, 471}},
      {"gauge 1 at its upper limit", 10, 90, -90, {181, 350, 471}},
      {"gauge 2 at its lower limit", -90, -160, -90, {111, 241, 471}},
      {"gauge 2 at its upper limit", -90, 160, -90, {111, 381, 471}},
      {"gauge 3 at its lower limit", -90, 90, -160, {111, 350, 441}},
      {"gauge 3 at its upper limit", -90, 90, 160, {111, 350, 581}},
      {"gauge 1 one step above the start: 71.4", -88, 90, -90, {112, 350, 471}},
      {"gauge 1 one step below the start: 68.6", -92, 90, -90, {109, 350, 471}},
      {"gauge 2 one step above the start: 110.25", -90, 92, -90, {111, 351, 471}},
      {"gauge 3 one step above the start: 31.5", -90, 90, -88, {111, 350, 472}},
      {"all three at their lower limits", -190, -160, -160, {41, 241, 441}},
      {"all three at their upper limits", 10, 160, 160, {181, 381, 581}},
  };
  for (const ThumbCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetJoints(c.theta1, c.phi2, c.phi3);
    DrawControls();
    const Picture picture = Expected(c.thumbs, 1);
    EXPECT_TRUE(PixelsAre(kPanel, [&](int x, int y) { return PanelColour(picture, x, y); }));
  }
}

TEST_F(ControlPanel, InitialThumbOnTheScreen) {
  DrawControls();
  setviewport(0, 0, 639, 349, 1);
  EXPECT_TRUE(PixelsAre({114, 290, 124, 308}, [](int x, int y) {
    const int bevel = BevelColour({115, 291, 123, 307}, 0, x, y);
    return bevel != kNotOnOutline ? bevel : 7;
  }));
}

struct ClampCase {
  int16_t clamp;
  int colourLeft;
};

TEST_F(ControlPanel, ClampButtonAndLabelFollowTheClamp) {
  // Closed: raised, the label dark grey; open: sunken, the label white.
  for (const ClampCase& c : {ClampCase{1, 8}, ClampCase{0, 15}}) {
    SCOPED_TRACE("cstat " + std::to_string(c.clamp));
    cstat = c.clamp;
    Modify(0);
    setcolor(14);
    DrawControls();
    EXPECT_EQ(getcolor(), c.colourLeft);
    const Picture picture = Expected(kInitialThumbs, c.clamp);
    EXPECT_TRUE(PixelsAre(kPanel, [&](int x, int y) { return PanelColour(picture, x, y); }));
  }
}

TEST_F(ControlPanel, LeavesTheControlViewportAndTheTroughFill) {
  DrawControls();
  bar(-3, -3, 2, 2);
  setviewport(0, 0, 639, 349, 1);
  EXPECT_TRUE(PixelsAre({1, 276, 6, 281}, [](int x, int y) {
    // The trough fill, clipped to the control area; the area's frame and
    // rim around it untouched.
    if (x >= kOriginX && y >= kOriginY) return 7;
    const int bevel = BevelColour({2, 277, 638, 348}, 0, x, y);
    return bevel != kNotOnOutline ? bevel : 0;
  }));
}

struct Frame {
  int16_t clamp, theta1, phi2, phi3;
  ThumbColumns thumbs;
};

// Frames drawn in turn on the two pages, as the program draws them: each page
// shows the state of its own last redraw and nothing of the ones before.
TEST_F(ControlPanel, ARedrawLeavesNoTraceOfEarlierStates) {
  const Frame frames[] = {
      {1, -90, 90, -90, kInitialThumbs},   {0, -90, 90, -90, kInitialThumbs},
      {1, -92, 90, -90, {109, 350, 471}},  {0, -190, 160, -160, {41, 381, 441}},
      {1, 10, -160, 160, {181, 241, 581}}, {0, -90, 90, -90, kInitialThumbs},
      {1, -90, 90, -90, kInitialThumbs},
  };
  int page = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE("page " + std::to_string(page) + ", cstat " + std::to_string(f.clamp) + ", joints " +
                 std::to_string(f.theta1) + " " + std::to_string(f.phi2) + " " + std::to_string(f.phi3));
    setactivepage(page);
    cstat = f.clamp;
    SetJoints(f.theta1, f.phi2, f.phi3);
    Modify(0);
    DrawArm();
    DrawControls();
    const Picture picture = Expected(f.thumbs, f.clamp);
    EXPECT_TRUE(PixelsAre(kPanel, [&](int x, int y) { return PanelColour(picture, x, y); }));
    page = 1 - page;
  }
}

// Through the built program: joint 1 three steps left, joint 2 one step
// right, then the clamp opened. The last frame shows joint values -96, 92
// and -90 (offsets 65.8, 110.25, 30.625) with the button sunken; the frame
// before it the same thumbs with the button raised.
TEST_F(ControlPanel, TheProgramShowsThePanelForTheKeysPressed) {
  const std::string left("\x00\x4b", 2);
  const std::string right("\x00\x4d", 2);
  const std::string keys = "1" + left + left + left + "2" + right + " " + "\x1b";
  const std::string folder = MakeTempFolder();
  const RunResult run =
      RunArmsim({{"ARMSIM_VIDEO", "headless"}, {"ARMSIM_RECORD", folder + "/rec"}}, keys);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> frames = ReadLines(folder + "/rec/frames.tsv");
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames.back(), "000006\t1");

  const ThumbColumns thumbs = {106, 351, 471};
  struct Shown {
    const char* file;
    int16_t clamp;
  };
  for (const Shown& shown : {Shown{"frame-000005.png", 1}, Shown{"frame-000006.png", 0}}) {
    SCOPED_TRACE(shown.file);
    PngImage image;
    std::string error;
    ASSERT_TRUE(ReadPng(folder + "/rec/" + shown.file, image, error)) << error;
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 350);
    const Picture picture = Expected(thumbs, shown.clamp);
    EXPECT_TRUE(PixelsAre(
        kPanel, [&](int x, int y) { return PanelColour(picture, x, y); },
        [&](int x, int y) { return unsigned{image.At(x + kOriginX, y + kOriginY)}; }));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
