// What the README, HACKING.md and docs/ name of the tree is there: every
// path, file, link, test and benchmark they name, so that a file moved or a
// test renamed cannot leave the documents behind. A name that holds a
// placeholder (NAME, FILE, NNNNNN, <fuzzer>, *, {a,b}) stands for many and
// is not looked up; nor is what a build makes (build*/).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_armsim.h"

namespace {

namespace fs = std::filesystem;

// The tree as the documents may name it.
struct Tree {
  fs::path root;
  std::set<std::string> paths;      // every file and folder, from the root, folders with a trailing /
  std::set<std::string> fileNames;  // every file's name
  std::string testSources;          // the tests' sources, one after the other
  std::string benchSources;
  std::string cmakeSources;
};

// The folders that are no part of the tree: what git, npm and the builds keep.
bool Skipped(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return name == ".git" || name == "node_modules" || name.rfind("build", 0) == 0;
}

Tree ReadTree(const fs::path& root) {
  Tree tree;
  tree.root = root;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
    const fs::path relative = fs::relative(entry->path(), root);
    if (entry->is_directory() && Skipped(relative)) {
      entry.disable_recursion_pending();
      continue;
    }
    const std::string path = relative.generic_string();
    if (entry->is_directory()) {
      tree.paths.insert(path + "/");
      continue;
    }
    tree.paths.insert(path);
    tree.fileNames.insert(relative.filename().string());
    const std::string extension = relative.extension().string();
    const bool source = extension == ".cpp" || extension == ".h" || extension == ".js" || extension == ".py";
    if (path.rfind("tests/", 0) == 0 && source) tree.testSources += ReadFile(entry->path().string());
    if (path.rfind("bench/", 0) == 0 && source) tree.benchSources += ReadFile(entry->path().string());
    if (relative.filename() == "CMakeLists.txt" || extension == ".cmake") {
      tree.cmakeSources += ReadFile(entry->path().string());
    }
  }
  return tree;
}

// The folders at the top of the tree that a path may begin with.
const char* const kRoots[] = {"app/", "arm/", "display/", "platform/", "tests/", "bench/", "fuzz/", "tools/",
                              "web/", "packaging/", "docs/", "python/", ".ci/"};

// Whether `word` stands for many: it holds a run of three capitals or more
// (NAME, FILE, NNNNNN), a one-letter capital word (N, X), or a pattern.
bool IsPlaceholder(std::string_view word) {
  if (word.find_first_of("<>*{}$|") != std::string_view::npos) return true;
  size_t capitals = 0;
  for (size_t i = 0; i <= word.size(); ++i) {
    const bool capital = i < word.size() && (std::isupper(static_cast<unsigned char>(word[i])) != 0);
    if (capital) {
      ++capitals;
      continue;
    }
    const bool letterAfter = i < word.size() && std::isalpha(static_cast<unsigned char>(word[i])) != 0;
    const bool letterBefore = i > capitals && std::isalpha(static_cast<unsigned char>(word[i - capitals - 1])) != 0;
    if (capitals >= 3 && !letterAfter) return true;
    if (capitals == 1 && !letterAfter && !letterBefore) return true;
    capitals = 0;
  }
  return false;
}

bool IsSourceName(std::string_view word) {
  for (const char* extension : {".cpp", ".h", ".js", ".sh", ".py", ".cmake", ".md", ".json", ".html", ".css"}) {
    if (word.size() > std::string_view(extension).size() && word.ends_with(extension)) return true;
  }
  return false;
}

bool IsWordOf(std::string_view word, bool (*allowed)(char)) {
  return !word.empty() && std::all_of(word.begin(), word.end(), allowed);
}

bool TestNamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Suite.TestName as GoogleTest names it: two capitalised words of letters and
// digits, the test's a sentence.
bool IsTestName(std::string_view word) {
  const size_t dot = word.find('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  const std::string_view suite = word.substr(0, dot);
  const std::string_view test = word.substr(dot + 1);
  return IsWordOf(suite, TestNamePart) && IsWordOf(test, TestNamePart) && std::isupper(suite[0]) != 0 &&
         std::isupper(test[0]) != 0 && test.size() >= 12;
}

// Where `text` has a test of that name: TEST(Suite, Name), TEST_F, TEST_P.
bool HasTest(const std::string& text, std::string_view name) {
  const size_t dot = name.find('.');
  const std::string wanted = std::string(name.substr(0, dot)) + ", " + std::string(name.substr(dot + 1)) + ")";
  return text.find(wanted) != std::string::npos;
}

// The words of a document, and the targets of its links.
struct Named {
  std::string word;
  bool link = false;  // a link's target, relative to the document
  int line = 0;
};

std::vector<Named> NamesIn(const std::string& text) {
  std::vector<Named> names;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    // A quoted span ends a word: `arm/`'s.
    std::replace(line.begin(), line.end(), '`', ' ');
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (const size_t link = word.find("]("); link != std::string::npos) {
        const size_t close = word.find(')', link);
        names.push_back({word.substr(link + 2, close == std::string::npos ? close : close - link - 2), true, number});
        word.erase(link);
      }
      names.push_back({word, false, number});
    }
  }
  return names;
}

// Each name in `text`, a document at `document` (from the tree's root),
// that the tree does not have, with its line.
std::vector<std::string> MissingIn(const std::string& text, const std::string& document, const Tree& tree) {
  std::vector<std::string> missing;
  const auto miss = [&](const Named& named, const std::string& what) {
    missing.push_back(document + ":" + std::to_string(named.line) + ": " + what);
  };
  for (Named named : NamesIn(text)) {
    std::string& word = named.word;
    if (named.link) {
      word = word.substr(0, word.find('#'));
      if (word.empty() || word.find("://") != std::string::npos || word.rfind("mailto:", 0) == 0) continue;
      const std::string path =
          (fs::path(document).parent_path() / word).lexically_normal().generic_string();
      if (tree.paths.count(path) == 0 && tree.paths.count(path + "/") == 0) miss(named, "no file " + path);
      continue;
    }
    // The word itself: out of its quotes, brackets and punctuation, the
    // value of a setting, a path from the current folder.
    const std::string_view around = "'\"()[],;:.!?";
    while (!word.empty() && around.find(word.back()) != std::string_view::npos) word.pop_back();
    while (!word.empty() && around.find(word.front()) != std::string_view::npos && word.rfind("./", 0) != 0 &&
           word[0] != '.') {
      word.erase(0, 1);
    }
    if (const size_t equals = word.find('='); equals != std::string::npos) word.erase(0, equals + 1);
    if (word.rfind("./", 0) == 0) word.erase(0, 2);
    word = word.substr(0, word.find('#'));
    // A file's every kind: gif_encoder.* for gif_encoder.h and .cpp.
    const bool anyKind = word.ends_with(".*");
    if (anyKind) word.pop_back();
    if (word.empty() || IsPlaceholder(word)) continue;
    const bool rooted = std::any_of(std::begin(kRoots), std::end(kRoots),
                                    [&](const char* root) { return word.rfind(root, 0) == 0; });
    // A bare stem with a dot of its own (callgrind.out.*) is a program's
    // output, not a file of the tree.
    if (anyKind && !rooted && word.find('.') != word.size() - 1) continue;
    if (anyKind) {
      const auto next = rooted ? tree.paths.lower_bound(word) : tree.paths.end();
      const bool found = rooted ? next != tree.paths.end() && next->rfind(word, 0) == 0
                                : std::any_of(tree.fileNames.begin(), tree.fileNames.end(),
                                              [&](const std::string& name) { return name.rfind(word, 0) == 0; });
      if (!found) miss(named, "no file " + word + "*");
    } else if (rooted) {
      if (tree.paths.count(word) == 0 && tree.paths.count(word + "/") == 0) miss(named, "no file " + word);
    } else if (word.find('/') == std::string::npos && IsSourceName(word)) {
      // Or one that the build makes, named in its rules.
      if (tree.fileNames.count(word) == 0 && tree.cmakeSources.find("/" + word + "\"") == std::string::npos) {
        miss(named, "no file named " + word);
      }
    } else if (IsTestName(word)) {
      if (!HasTest(tree.testSources, word)) miss(named, "no test " + word);
    } else if (word.rfind("BM_", 0) == 0 && word.size() > 3) {
      // Its arguments after it: BM_Present/1280/960.
      const std::string benchmark = word.substr(0, word.find('/'));
      if (tree.benchSources.find(benchmark) == std::string::npos) miss(named, "no benchmark " + benchmark);
    }
  }
  return missing;
}

class DocNames : public testing::Test {
 protected:
  static void SetUpTestSuite() { tree_ = new Tree(ReadTree(ARMSIM_SOURCE_DIR)); }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  static Tree* tree_;
};
Tree* DocNames::tree_ = nullptr;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(DocNames, EveryPathFileTestAndBenchmarkTheDocumentsNameIsThere) {
  std::vector<std::string> documents = {"README.md", "HACKING.md"};
  for (const auto& entry : fs::directory_iterator(tree_->root / "docs")) {
    if (entry.path().extension() == ".md") documents.push_back("docs/" + entry.path().filename().string());
  }
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    const std::string text = ReadFile((tree_->root / document).string());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Joined(MissingIn(text, document, *tree_)), "");
  }
}

// The check itself, on a line of each kind: a name that is not there is
// found, the same kind of name that is there is not.
TEST_F(DocNames, FindsEachKindOfNameThatIsNotThere) {
  struct Case {
    const char* line;
    const char* document;
    std::string missing;  // "" where nothing is missing
  };
  const Case cases[] = {
      {"the raster (`platform/raster/draw.cpp`)", "HACKING.md", ""},
      {"the screens (`platform/screen/screens.cpp`)", "HACKING.md",
       "HACKING.md:1: no file platform/screen/screens.cpp\n"},
      {"a folder, `platform/screen/window/`", "HACKING.md", ""},
      {"a folder gone, `platform/screens/`", "HACKING.md", "HACKING.md:1: no file platform/screens/\n"},
      {"its drawing (`draw.cpp`), and what the build makes of the page, `tables.js`", "HACKING.md", ""},
      {"its screens (`screens.cpp`)", "HACKING.md", "HACKING.md:1: no file named screens.cpp\n"},
      {"see [the quirks](docs/quirks.md#the-arm)", "README.md", ""},
      {"see [the quirks](quirks.md)", "docs/web.md", ""},
      {"see [the quirks](docs/quirks.md)", "docs/web.md", "docs/web.md:1: no file docs/docs/quirks.md\n"},
      {"pinned by `WindowKeys.KeysWithoutTextGiveTheirCodes`", "docs/quirks.md", ""},
      {"pinned by `WindowKeys.KeysThatNoLongerHaveATest`", "docs/quirks.md",
       "docs/quirks.md:1: no test WindowKeys.KeysThatNoLongerHaveATest\n"},
      {"measured by `BM_Frame` and `BM_Present/1280/960`", "docs/performance.md", ""},
      {"measured by `BM_Framed`", "docs/performance.md", "docs/performance.md:1: no benchmark BM_Framed\n"},
      {"```sh\n./tools/check-layers.sh\n./tools/check-layer.sh\n```", "HACKING.md",
       "HACKING.md:3: no file tools/check-layer.sh\n"},
      {"pinned in prose (tests/arm/kinematics_test.cpp) and (tests/kinematics_test.cpp).", "docs/quirks.md",
       "docs/quirks.md:1: no file tests/kinematics_test.cpp\n"},
      {"`arm/`'s encoder (`platform/record/gif_encoder.*`, `gif_lzw.*`) not (`platform/record/gif_coder.*`)",
       "docs/performance.md", "docs/performance.md:1: no file platform/record/gif_coder.*\n"},
      {"`ARMSIM_PLAY=docs/session.keys` and `ARMSIM_PLAY=docs/sessions.keys`", "README.md",
       "README.md:1: no file docs/sessions.keys\n"},
      {"placeholders: `platform/screen/NAME/`, `fuzz/corpus/<fuzzer>/`, `build-fuzz/corpus/`, `BM_X`",
       "HACKING.md", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Joined(MissingIn(c.line, c.document, *tree_)), c.missing);
  }
}

}  // namespace
