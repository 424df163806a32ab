#pragma once
// The LZW code of a GIF image: no OS call, no library.
//
// The codes follow the GIF format: a clear code first, variable-width codes
// of up to 12 bits packed from the lowest bit, the end code last. Each string
// goes on as long as the table holds it with the next pixel (greedy
// matching). Once the table is full it is kept as it is (a deferred clear)
// for as long as its strings serve as well as they did while it filled; only
// when they serve worse does a clear code start a new table.
//
// The pixels of armsim's frames come mostly in long runs of one index (the
// transparent one above all), so the coder does not follow a run pixel by
// pixel: the strings that end in a run of an index are kept in order of
// length, and the coder goes straight to the longest that the run holds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class LzwCoder {
 public:
  LzwCoder();

  // Codes `count` pixels (at least one), each an index below
  // 1 << `codeSize`, the minimum code size (2 to 4, for up to 16
  // colours). The packed codes go into
  // `out` from its start; `out` grows where it is too small and is never
  // made smaller. Returns the number of bytes; or, where they would be more
  // than `most`, stops there and returns a number above it.
  size_t Code(const uint8_t* pixels, size_t count, int codeSize, std::vector<uint8_t>& out,
              size_t most = SIZE_MAX);

  static constexpr uint32_t kLargestCode = 4095;

 private:
  // Along the run of `pixels[at]` that begins at `at`, from string `node`
  // (which ends in that index): the longest string of the table that the
  // run holds; `at` moves past the pixels it takes.
  uint32_t AlongRun(uint32_t node, const uint8_t* pixels, size_t& at, size_t count) const;
  // Writes the code of string `node`, which pixel `symbol` does not go on,
  // and enters `node` + `symbol` as a new string where the table has room.
  void EndString(uint32_t node, uint32_t symbol, size_t pixelsSoFar);
  // Enters string `code`, which ends in `symbol`, in the runs of `symbol`:
  // after `node` where that ends in it too, else as the first of a run.
  void EnterInRun(uint32_t code, uint32_t node, uint32_t symbol);
  // With the table full: whether a new one would serve better than it.
  bool TableServesWorse(size_t pixelsSoFar);
  void Clear(size_t pixelsSoFar);
  void Put(uint32_t code);
  size_t BitsWritten() const { return length_ * 8 + static_cast<size_t>(bitCount_); }

  // The strings: child_[(node << codeSize) + index] is the string `node`
  // followed by `index`, 0 where there is none (0 is a single pixel, never
  // a longer string). Rows are emptied as their strings are entered.
  std::vector<uint16_t> child_;
  int codeSize_ = 0;
  uint32_t clearCode_ = 0;
  uint32_t nextCode_ = 0;  // the code of the next string entered
  int width_ = 0;          // bits a code

  // The runs: every string belongs to one, the strings that end in the same
  // index repeated 1, 2, 3, ... times after the same start, and each string
  // knows its run (named by its first string) and its place in it (how often
  // the index repeats). A run of more than one string has its strings in
  // order in runStrings_, with room for more.
  struct StringInRun {
    uint16_t run;
    uint16_t depth;
    uint8_t last;  // the index the string ends in
  };
  struct Run {
    uint16_t length;  // strings
    uint16_t start;   // where in runStrings_, where more than one
    uint16_t room;
  };
  std::array<StringInRun, kLargestCode + 1> strings_{};
  std::array<Run, kLargestCode + 1> runs_{};
  std::vector<uint16_t> runStrings_;
  size_t runStringsEnd_ = 0;

  // Bits written and pixels coded: where the table was last cleared, where
  // it filled, and where the window of codes since then that is being
  // watched began.
  struct Mark {
    size_t bits = 0;
    size_t pixels = 0;
  };
  Mark cleared_;
  Mark filled_;
  Mark window_;
  size_t windowCodes_ = 0;

  // The output and the bits not yet in it, lowest first.
  uint8_t* out_ = nullptr;
  size_t length_ = 0;
  uint64_t bits_ = 0;
  int bitCount_ = 0;
};

}  // namespace platform
