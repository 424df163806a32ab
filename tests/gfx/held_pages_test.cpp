// A polygon's outline is held back from its page while the lines after it
// run along its edges. Every drawing call must see the pages as if it had
// been drawn at once: each case draws a held polygon, then a call, and must
// leave every trace (the values read, both pages, every frame recorded, the
// screenshot) as it does with the outline drawn before the call. A call
// that reached a page past the gate would draw under the outline, show or
// read a page without it, or lose it.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/page_on_view.h"
#include "platform/session/settings.h"
#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;

// The polygon, its outline in yellow over a green inside, and its edges in
// the order they were given.
constexpr int16_t kPolygon[] = {100, 100, 200, 100, 200, 150, 100, 150};
constexpr int kOutline = 14;
struct Edge {
  int x1, y1, x2, y2;
};
constexpr Edge kEdges[] = {{100, 100, 200, 100}, {200, 100, 200, 150}, {200, 150, 100, 150}, {100, 150, 100, 100}};

void AlongEdge(int i) { line(kEdges[i].x1, kEdges[i].y1, kEdges[i].x2, kEdges[i].y2); }

struct Case {
  const char* name;
  // The calls of gfx.h (and page_on_view.h) that the case makes after the
  // polygon, by name.
  const char* calls;
  // Makes them, writing down what the reading calls return.
  std::function<void(std::ostream& values)> run;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"nothing more: closegraph's screenshot", "closegraph", [](std::ostream&) {}},
      {"cleardevice", "cleardevice", [](std::ostream&) { cleardevice(); }},
      {"a bar over the outline", "setfillstyle bar",
       [](std::ostream&) {
         setfillstyle(1, 4);
         bar(150, 90, 250, 120);
       }},
      {"another polygon over it", "fillpoly",
       [](std::ostream&) {
         constexpr int16_t kOther[] = {150, 80, 260, 130, 150, 170};
         fillpoly(3, kOther);
       }},
      {"a text across an edge", "settextstyle settextjustify outtextxy",
       [](std::ostream&) {
         setcolor(5);
         settextstyle(3, 0, 3);
         settextjustify(0, 2);
         outtextxy(90, 92, "Wide Text");
       }},
      {"the first edge, then a line elsewhere", "line",
       [](std::ostream&) {
         setcolor(4);
         AlongEdge(0);
         line(0, 0, 300, 300);
       }},
      {"every edge in another colour: the outline never shows", "setcolor line",
       [](std::ostream&) {
         setcolor(4);
         for (int i = 0; i < 4; ++i) AlongEdge(i);
       }},
      {"two edges, then a bar", "line bar",
       [](std::ostream&) {
         setcolor(9);
         AlongEdge(0);
         AlongEdge(1);
         bar(90, 140, 300, 160);
       }},
      {"an edge out of turn", "line",
       [](std::ostream&) {
         setcolor(9);
         AlongEdge(1);
         AlongEdge(0);
       }},
      {"the edges through another viewport: other pixels", "setviewport line",
       [](std::ostream&) {
         setviewport(10, 20, 600, 300, 1);
         for (int i = 0; i < 4; ++i) AlongEdge(i);
       }},
      {"the edges on the other page", "setactivepage line",
       [](std::ostream&) {
         setactivepage(1);
         for (int i = 0; i < 4; ++i) AlongEdge(i);
         setactivepage(0);
       }},
      {"the colour read back", "getcolor", [](std::ostream& values) { values << getcolor(); }},
      {"the outline read back", "getpixel",
       [](std::ostream& values) { values << getpixel(100, 100) << ' ' << getpixel(150, 150); }},
      {"the page shown, and shown again", "setvisualpage",
       [](std::ostream&) {
         setvisualpage(0);
         setvisualpage(1);
         setvisualpage(0);
       }},
      {"the background changed while it is on view", "setbkcolor setvisualpage",
       [](std::ostream&) {
         setvisualpage(0);
         setbkcolor(1);
       }},
      {"the page on view read where it is", "PageOnView PaletteOnView",
       [](std::ostream& values) {
         setvisualpage(0);
         const platform::Page& page = platform::PageOnView();
         values << int{page[100 * platform::kScreenWidth + 100]} << ' ' << platform::PaletteOnView()[0];
       }},
  };
  return cases;
}

// The calls that reach no page: the words around the picture, the observer.
const std::set<std::string> kNoPage = {"initgraph",      "SetCaption",  "Caption",        "ChosenKey",
                                       "SetDescription", "Description", "SetShowObserver"};

// Everything a session left behind.
struct Traces {
  std::string values;
  std::string pages;  // both, pixel by pixel, as getpixel reads them
  std::vector<std::string> frames;
  std::string screenshot;
};

class HeldPages : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/armsim-held-pages-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A session that draws the held polygon, its outline first forced out
  // where `outlineFirst`, then runs the case.
  Traces Run(const Case& c, bool outlineFirst) {
    const std::string run = folder_ + "/" + std::to_string(runs_++);
    platform::Settings settings;
    settings.video = platform::Video::kHeadless;
    settings.recordDir = run + "/frames";
    settings.screenshotFile = run + "/shot.png";
    platform::UseSettings(settings);
    int16_t driver = 9;
    int16_t mode = 1;
    initgraph(&driver, &mode, "");
    setactivepage(0);
    setcolor(kOutline);
    setfillstyle(1, 2);
    fillpoly(4, kPolygon);
    // A read of a page: the outline goes out before anything else.
    if (outlineFirst) getpixel(0, 0);
    std::ostringstream values;
    c.run(values);
    Traces traces;
    traces.values = values.str();
    setviewport(0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1, 1);
    for (const int page : {0, 1}) {
      setactivepage(page);
      for (int y = 0; y < platform::kScreenHeight; ++y) {
        for (int x = 0; x < platform::kScreenWidth; ++x) traces.pages += static_cast<char>(getpixel(x, y));
      }
    }
    closegraph();
    std::set<fs::path> frames;
    for (const auto& entry : fs::directory_iterator(settings.recordDir)) frames.insert(entry.path());
    for (const fs::path& frame : frames) traces.frames.push_back(ReadFile(frame.string()));
    traces.screenshot = ReadFile(settings.screenshotFile);
    return traces;
  }

  std::string folder_;
  int runs_ = 0;
};

// The direct proof that the outline is held and let out when read: without
// it, the cases below would compare two sessions that both lack it.
TEST_F(HeldPages, AHeldOutlineIsThereForTheFirstCallThatReadsIt) {
  const Case reading = {"", "", [](std::ostream& values) { values << getpixel(100, 100) << ' ' << getpixel(150, 125); }};
  EXPECT_EQ(Run(reading, false).values, std::to_string(kOutline) + " 2");
}

TEST_F(HeldPages, EveryCallSeesThePagesAsIfTheOutlineWereDrawnAtOnce) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Traces held = Run(c, false);
    const Traces drawn = Run(c, true);
    EXPECT_EQ(held.values, drawn.values);
    EXPECT_TRUE(held.pages == drawn.pages) << "the pages differ";
    EXPECT_TRUE(held.frames == drawn.frames) << "the frames recorded differ";
    EXPECT_TRUE(held.screenshot == drawn.screenshot) << "the screenshots differ";
    EXPECT_FALSE(held.screenshot.empty());
  }
}

// The function that a line of a header declares, "" where it declares
// none: a type (after a const, a name with its :: and <>), what stands
// between (spaces, & or *), then the function's name and its (.
std::string DeclaredFunction(const std::string& line) {
  const auto isStart = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos) return "";
  if (line.compare(at, 5, "const") == 0 && at + 5 < line.size() && (line[at + 5] == ' ' || line[at + 5] == '\t')) {
    at = line.find_first_not_of(" \t", at + 5);
  }
  if (at == std::string::npos || !isStart(line[at])) return "";
  while (at < line.size() && (isName(line[at]) || line[at] == ':' || line[at] == '<' || line[at] == '>')) ++at;
  const size_t between = at;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '&' || line[at] == '*')) ++at;
  if (at == between || at == line.size() || !isStart(line[at])) return "";
  const size_t name = at;
  while (at < line.size() && isName(line[at])) ++at;
  return at < line.size() && line[at] == '(' ? line.substr(name, at - name) : "";
}

// Every call of the graphics service is a case above, or reaches no page: a
// new one must be added there, and so meet the cases' check.
TEST(HeldPagesCases, NameEveryCallOfTheGraphicsService) {
  std::set<std::string> covered = kNoPage;
  for (const Case& c : Cases()) {
    std::istringstream calls(c.calls);
    for (std::string call; calls >> call;) covered.insert(call);
  }
  for (const char* header : {"platform/gfx/gfx.h", "platform/gfx/page_on_view.h"}) {
    std::ifstream file(std::string(ARMSIM_SOURCE_DIR) + "/" + header);
    ASSERT_TRUE(file) << header;
    for (std::string line; std::getline(file, line);) {
      const std::string declared = DeclaredFunction(line);
      if (line.starts_with("//") || declared.empty()) continue;
      EXPECT_TRUE(covered.count(declared)) << header << " declares " << declared
                                           << ", which no case of held_pages_test.cpp makes";
    }
  }
}

}  // namespace
