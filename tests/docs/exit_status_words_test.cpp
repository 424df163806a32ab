// The README and the manual page give one list of the ends with exit
// status 0, word for word: the README's in its own words around it, the
// manual page's under EXIT STATUS.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/run_armsim.h"

namespace {

// The words of `text` from `from` to the end of `to`, in one line: roff's
// requests (.B, .TP) and escapes (\-) and the README's quotes out.
std::string Between(std::string text, const std::string& from, const std::string& to) {
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  for (size_t at; (at = text.find('`')) != std::string::npos;) text.erase(at, 1);
  std::istringstream lines(text);
  std::string words;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".B ", 0) == 0) line.erase(0, 3);
    if (line.rfind('.', 0) == 0) continue;
    std::istringstream split(line);
    for (std::string word; split >> word;) words += (words.empty() ? "" : " ") + word;
  }
  const size_t begin = words.find(from);
  if (begin == std::string::npos) return "(no \"" + from + "\")";
  const size_t end = words.find(to, begin);
  if (end == std::string::npos) return "(no \"" + to + "\" after \"" + from + "\")";
  return words.substr(begin, end + to.size() - begin);
}

TEST(ExitStatusWords, TheReadmeAndTheManualPageListTheSameEndsWithStatusZero) {
  const std::string readme = ReadFile(ARMSIM_SOURCE_DIR "/README.md");
  std::string page = ReadFile(ARMSIM_SOURCE_DIR "/packaging/armsim.6");
  page = page.substr(page.find(".SH EXIT STATUS"));
  page = page.substr(0, page.find(".B 1"));
  const std::string ends = Between(page, "through", "session file;");
  EXPECT_NE(ends.find("Escape"), std::string::npos) << ends;
  EXPECT_EQ(Between(readme, "exit status 0 when the program ends through", "session file;"),
            "exit status 0 when the program ends " + ends);
  // And both answer --help and --version with it.
  EXPECT_NE(Between(page, "session file;", "--version").find("--help"), std::string::npos) << page;
  EXPECT_NE(Between(readme, "session file;", "--version").find("--help"), std::string::npos);
}

}  // namespace
