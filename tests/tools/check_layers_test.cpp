// The layer check itself: each kind of break planted in a copy of the tree
// must fail it, with a line that names the file and what it broke; the
// tree as it is passes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_armsim.h"
#include "tests/support/run_command.h"

namespace {

namespace fs = std::filesystem;

// A file written into the copy: appended to where it exists, made where not.
struct Plant {
  // Relative to the root of the copied tree.
  std::string path;
  std::string text;
};

// One case of the parameterized test: what to plant, and the words by which the check must report
// it.
struct Break {
  const char* name;
  std::vector<Plant> plants;
  std::string complaint;  // what the check's output must hold
};

// GoogleTest finds this by its name and argument types when it prints a parameter, and so shows
// the case's name instead of the bytes of the struct.
void PrintTo(const Break& planted, std::ostream* out) { *out << planted.name; }

// The copy of the tree that the check reads: the program's folders, the
// platform layer's and the check itself.
class CheckLayers : public testing::TestWithParam<Break> {
 protected:
  // Each test gets a copy of its own, so that a planted break reaches neither the source tree nor
  // another test. The assertion stops the set-up where no folder could be made, before anything is
  // copied to a path that begins with an empty root.
  void SetUp() override {
    tree_ = MakeTempFolder();
    ASSERT_FALSE(tree_.empty());
    // The tools folder is among them because Check runs the script from the copy. A new top-level
    // folder that the check reads has to be added here too.
    for (const char* folder : {"app", "arm", "display", "platform", "tools"}) {
      fs::copy(fs::path(ARMSIM_SOURCE_DIR) / folder, fs::path(tree_) / folder, fs::copy_options::recursive);
    }
  }
  void TearDown() override { fs::remove_all(tree_); }

  // Hands the script the copy's root as its argument. Its errors arrive merged into the output, so
  // a test can search both at once.
  CommandResult Check() const { return RunCommand({"bash", tree_ + "/tools/check-layers.sh", tree_}); }

  void PlantAll(const std::vector<Plant>& plants) const {
    for (const Plant& plant : plants) {
      const fs::path path = fs::path(tree_) / plant.path;
      // A plant may open a new room, such as platform/screen/fb, whose folder the copy does not
      // have yet.
      fs::create_directories(path.parent_path());
      // The stream is a temporary, so it is flushed and closed at the end of this statement,
      // before the check reads the file. Appending keeps the real contents, so the planted line is
      // the one thing that changes.
      std::ofstream(path, std::ios::app) << plant.text;
    }
  }

  std::string tree_;
};

// The control for the planted cases: if the unchanged copy failed already, their failures would
// prove nothing. It is a TEST_F on a fixture with parameters, so it must not call GetParam.
TEST_F(CheckLayers, PassesTheTreeAsItIs) {
  const CommandResult result = Check();
  EXPECT_EQ(result.status, 0) << result.output;
}

// Status 1 exactly, not just a failure: a run that timed out or never started gives -1, and a
// shell that cannot find the script gives 127. The complaint is then searched for, so that a
// failure for some other reason does not pass.
TEST_P(CheckLayers, FailsOnAPlantedBreakNamingIt) {
  PlantAll(GetParam().plants);
  const CommandResult result = Check();
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find(GetParam().complaint), std::string::npos) << result.output;
}

// The include cases vary the spelling (two spaces, a tab, an indented #, angle brackets, a
// relative path), and the link cases hide the library in a long list, behind a comment with a
// parenthesis in it, or in a generator expression. The first two expect the same complaint, one
// with a forbidden include and one without, so the unknown room itself must be reported. A
// complaint quotes the path as the include spells it: ../gfx/gfx.h stays relative.
const Break kBreaks[] = {
    {"AnUnknownRoomThatIncludesTheProgram",
     {{"platform/screen/fb/fb.cpp", "#include \"app/program.h\"\n"}},
     "platform/screen/fb holds code but is no room"},
    {"AnUnknownRoomThatIncludesNothingWrong",
     {{"platform/screen/fb/fb.h", "#include \"platform/screen/screen.h\"\n"}},
     "platform/screen/fb holds code but is no room"},
    {"AnUnknownRoomWithALibraryAndNoSource",
     {{"platform/fb/CMakeLists.txt", "add_library(armsim_fb STATIC ../screen/screen.cpp)\n"}},
     "platform/fb holds code but is no room"},
    {"AnIncludeWithTwoSpaces", {{"platform/raster/draw.cpp", "#include  \"app/program.h\"\n"}},
     "platform/raster/draw.cpp includes app/program.h"},
    {"AnIncludeWithATab", {{"platform/record/recorder.cpp", "#include\t\"platform/gfx/gfx.h\"\n"}},
     "platform/record/recorder.cpp includes platform/gfx/gfx.h"},
    {"AnIndentedSpacedDirective", {{"arm/state.cpp", "  #  include \"display/arm_scene.h\"\n"}},
     "arm/state.cpp includes display/arm_scene.h"},
    {"AnIncludeInAngleBrackets", {{"platform/report/report.cpp", "#include <platform/raster/draw.h>\n"}},
     "platform/report/report.cpp includes platform/raster/draw.h"},
    {"ARelativeIncludeUpTheTree", {{"platform/screen/screen.cpp", "#include \"../gfx/gfx.h\"\n"}},
     "platform/screen/screen.cpp includes ../gfx/gfx.h"},
    {"AnIncludeOfTheTests", {{"display/buttonbox.cpp", "#include \"tests/support/headless.h\"\n"}},
     "display/buttonbox.cpp includes tests/support/headless.h"},
    {"AnOperatingSystemHeaderInTheRaster", {{"platform/raster/text.cpp", "#include  <sys/mman.h>\n"}},
     "platform/raster/text.cpp includes sys/mman.h"},
    {"ALibraryHeaderInTheRaster", {{"platform/raster/font.cpp", "#include <SDL.h>\n"}},
     "platform/raster/font.cpp includes SDL.h"},
    {"ALinkFarDownALongList",
     {{"platform/raster/CMakeLists.txt",
       "target_link_libraries(armsim_raster\n  PRIVATE\n    m\n    dl\n    rt\n    pthread\n    armsim_gfx)\n"}},
     "platform/raster/CMakeLists.txt links armsim_gfx"},
    {"ALinkUpBehindAComment",
     {{"platform/record/CMakeLists.txt",
       "target_link_libraries(armsim_record # the screens ) too\n  PRIVATE armsim_screen)\n"}},
     "platform/record/CMakeLists.txt links armsim_screen"},
    {"ALinkSideways",
     {{"platform/screen/terminal/CMakeLists.txt", "target_link_libraries(armsim_terminal PRIVATE armsim_window)\n"}},
     "platform/screen/terminal/CMakeLists.txt links armsim_window"},
    {"ALinkUpInAGeneratorExpression",
     {{"platform/record/CMakeLists.txt",
       "target_link_libraries(armsim_record PRIVATE $<IF:$<BOOL:$<TARGET_PROPERTY:X>>,armsim_os,armsim_gfx>)\n"}},
     "platform/record/CMakeLists.txt links armsim_gfx"},
};

// The case's name becomes the end of the test's name, as in
// Planted/CheckLayers.FailsOnAPlantedBreakNamingIt/AnIncludeWithATab. GoogleTest therefore needs
// each name to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Planted, CheckLayers, testing::ValuesIn(kBreaks),
                         [](const testing::TestParamInfo<Break>& info) { return std::string(info.param.name); });

}  // namespace
