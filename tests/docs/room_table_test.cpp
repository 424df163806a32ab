// HACKING.md's table of the platform layer's rooms says what each room
// uses: that is what its CMake library links of the other rooms, no more
// and no less, so that a link added or dropped cannot leave the map behind.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_armsim.h"

namespace {

std::string Trimmed(std::string text) {
  const size_t begin = text.find_first_not_of(" `");
  const size_t end = text.find_last_not_of(" `");
  return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// The rooms' libraries that "uses" names: room names, "the screens" for the
// three screens' rooms, comma-separated or joined by "and".
std::set<std::string> Named(const std::string& uses) {
  std::set<std::string> libraries;
  if (uses.rfind("nothing", 0) == 0) return libraries;
  std::string rooms = uses.substr(0, uses.find(';'));
  for (size_t at; (at = rooms.find(" and ")) != std::string::npos;) rooms.replace(at, 5, ",");
  for (const std::string& part : Split(rooms, ',')) {
    const std::string room = Trimmed(part);
    if (room.empty()) continue;
    if (room == "the screens") {
      libraries.insert({"armsim_window", "armsim_terminal", "armsim_canvas"});
    } else {
      libraries.insert("armsim_" + room);
    }
  }
  return libraries;
}

// The rooms' libraries that `cmake` (a CMakeLists.txt's text) links to its
// own: each armsim_ name in a target_link_libraries call but the libraries
// it makes itself.
std::set<std::string> Linked(std::string cmake) {
  std::string text;
  for (const std::string& line : Split(cmake, '\n')) text += line.substr(0, line.find('#')) + "\n";
  std::set<std::string> made;
  std::set<std::string> linked;
  const auto names = [&](const std::string& call, std::set<std::string>& into, bool firstOnly) {
    for (size_t at = text.find(call + "("); at != std::string::npos; at = text.find(call + "(", at + 1)) {
      const size_t end = text.find(')', at);
      std::istringstream words(text.substr(at + call.size() + 1, end - at - call.size() - 1));
      for (std::string word; words >> word;) {
        if (word.rfind("armsim_", 0) == 0) into.insert(word);
        if (firstOnly) break;
      }
    }
  };
  names("add_library", made, true);
  names("target_link_libraries", linked, false);
  for (const std::string& own : made) linked.erase(own);
  return linked;
}

TEST(RoomTable, EachRoomUsesWhatItsLibraryLinks) {
  const std::string hacking = ReadFile(ARMSIM_SOURCE_DIR "/HACKING.md");
  int rows = 0;
  for (const std::string& line : Split(hacking, '\n')) {
    if (line.rfind("| `platform/", 0) != 0) continue;
    // The rows of the rooms' table: folder, library, what it holds, uses.
    const std::vector<std::string> cells = Split(line, '|');
    if (cells.size() != 5 || Trimmed(cells[2]).rfind("armsim_", 0) != 0) continue;
    const std::string folder = Trimmed(cells[1]);
    const std::string uses = Trimmed(cells[4]);
    SCOPED_TRACE(folder);
    // The graphics service, at the top, uses what is below it.
    if (uses == "the rooms below") continue;
    ++rows;
    const std::string cmake = ReadFile(ARMSIM_SOURCE_DIR "/" + folder + "CMakeLists.txt");
    ASSERT_FALSE(cmake.empty()) << "no " << folder << "CMakeLists.txt";
    EXPECT_EQ(Named(uses), Linked(cmake)) << "HACKING.md says " << folder << " uses: " << uses;
  }
  EXPECT_GT(rows, 0) << "HACKING.md has no table of rooms";
}

// The readings above, on made-up rows and CMake files.
TEST(RoomTable, ReadsTheUsesAndTheLinks) {
  EXPECT_EQ(Named("screen and the screens, keys, os"),
            (std::set<std::string>{"armsim_screen", "armsim_window", "armsim_terminal", "armsim_canvas",
                                   "armsim_keys", "armsim_os"}));
  EXPECT_EQ(Named("screen, record; SDL2, X11"), (std::set<std::string>{"armsim_screen", "armsim_record"}));
  EXPECT_EQ(Named("nothing: no OS call, no library"), std::set<std::string>{});
  EXPECT_EQ(Linked("add_library(armsim_a STATIC a.cpp)\n"
                   "target_link_libraries(armsim_a PUBLIC armsim_b # armsim_c\n"
                   "  PRIVATE\n    armsim_d SDL2::SDL2)\n"),
            (std::set<std::string>{"armsim_b", "armsim_d"}));
}

}  // namespace
