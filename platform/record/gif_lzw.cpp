#include "platform/record/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace platform {

namespace {

constexpr int kWidestCode = 12;
constexpr int kLargestCodeSize = 4;
// With the table full, how many codes make a window in which it is watched.
constexpr size_t kWatchedCodes = 256;
// The runs' strings: a run's room begins at four and doubles as it fills,
// so that all of them take less than four places a string.
constexpr uint16_t kFirstRunRoom = 4;
constexpr size_t kRunPlaces = 4 * (LzwCoder::kLargestCode + 1);

// How many of the first `most` pixels are `index`: eight at a time.
size_t RunLength(const uint8_t* pixels, size_t most, uint8_t index) {
  constexpr size_t kWord = sizeof(uint64_t);
  const uint64_t all = 0x0101010101010101ull * index;
  size_t length = 0;
  while (length + kWord <= most) {
    uint64_t word = 0;
    std::memcpy(&word, pixels + length, kWord);
    const uint64_t differs = word ^ all;
    if (differs != 0) {
      // The first byte in memory is the lowest on little-endian machines
      // (x86-64, WebAssembly), the highest on the others.
      const int bits = std::endian::native == std::endian::little ? std::countr_zero(differs) : std::countl_zero(differs);
      return length + static_cast<size_t>(bits) / 8;
    }
    length += kWord;
  }
  while (length < most && pixels[length] == index) ++length;
  return length;
}

}  // namespace

LzwCoder::LzwCoder()
    : child_(static_cast<size_t>(kLargestCode + 1) << kLargestCodeSize), runStrings_(kRunPlaces) {}

size_t LzwCoder::Code(const uint8_t* pixels, size_t count, int codeSize, std::vector<uint8_t>& out, size_t most) {
  assert(count > 0 && codeSize >= 2 && codeSize <= kLargestCodeSize);
  // At most a code a pixel, a clear code every kWatchedCodes codes once the
  // table is full, the first clear code and the end code, each of 12 bits;
  // Put writes 4 bytes at a time.
  const size_t codes = count + count / kWatchedCodes + 3;
  const size_t room = codes * kWidestCode / 8 + 8;
  if (out.size() < room) out.resize(room);
  out_ = out.data();
  length_ = 0;
  bits_ = 0;
  bitCount_ = 0;
  codeSize_ = codeSize;
  clearCode_ = 1u << codeSize;
  width_ = codeSize + 1;
  Clear(0);

  const int shift = codeSize_;
  uint32_t node = pixels[0];
  assert(node < clearCode_);
  size_t at = 1;
  if (at < count && pixels[at] == node) node = AlongRun(node, pixels, at, count);
  while (at < count) {
    const uint32_t pixel = pixels[at];
    assert(pixel < clearCode_);
    const uint32_t next = child_[(static_cast<size_t>(node) << shift) + pixel];
    if (next != 0) {
      node = next;
    } else {
      EndString(node, pixel, at);
      node = pixel;
      if (length_ > most) return length_;
    }
    ++at;
    if (at < count && pixels[at] == pixel) node = AlongRun(node, pixels, at, count);
  }
  Put(node);

  // The decoder enters a string for the last code too, and may widen the
  // end code for it.
  if (nextCode_ == (1u << width_) && width_ < kWidestCode) ++width_;
  Put(clearCode_ + 1);
  while (bitCount_ > 0) {
    out_[length_++] = static_cast<uint8_t>(bits_);
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  bitCount_ = 0;
  return length_;
}

uint32_t LzwCoder::AlongRun(uint32_t node, const uint8_t* pixels, size_t& at, size_t count) const {
  const StringInRun& string = strings_[node];
  assert(string.last == pixels[at]);
  const Run& run = runs_[string.run];
  // How many more of the run's strings there are, and how many of them the
  // pixels ahead hold.
  if (run.length == string.depth) return node;
  const size_t room = std::min<size_t>(run.length - string.depth, count - at);
  const size_t taken = RunLength(pixels + at, room, string.last);
  at += taken;
  return runStrings_[run.start + string.depth + taken - 1];
}

void LzwCoder::EndString(uint32_t node, uint32_t symbol, size_t pixelsSoFar) {
  Put(node);
  if (nextCode_ <= kLargestCode) {
    const uint32_t code = nextCode_;
    child_[(static_cast<size_t>(node) << codeSize_) + symbol] = static_cast<uint16_t>(code);
    std::memset(&child_[static_cast<size_t>(code) << codeSize_], 0, sizeof(uint16_t) << codeSize_);
    EnterInRun(code, node, symbol);
    // The decoder enters each string one code later, and widens its codes
    // once the next one it would enter no longer fits.
    if (code == (1u << width_) && width_ < kWidestCode) ++width_;
    ++nextCode_;
    if (nextCode_ > kLargestCode) {
      filled_ = {BitsWritten(), pixelsSoFar};
      window_ = filled_;
      windowCodes_ = 0;
    }
    return;
  }
  if (TableServesWorse(pixelsSoFar)) Clear(pixelsSoFar);
}

void LzwCoder::EnterInRun(uint32_t code, uint32_t node, uint32_t symbol) {
  // `node` ends in `symbol` and has no longer string with it: it is the last
  // of its run, which `code` now goes on.
  if (node == code || strings_[node].last != symbol) {
    strings_[code] = {static_cast<uint16_t>(code), 1, static_cast<uint8_t>(symbol)};
    runs_[code].length = 1;
    return;
  }
  const StringInRun string = strings_[node];
  strings_[code] = {string.run, static_cast<uint16_t>(string.depth + 1), static_cast<uint8_t>(symbol)};
  Run& run = runs_[string.run];
  assert(run.length == string.depth);
  if (run.length == 1) {
    // Its first place, with room to grow.
    run.start = static_cast<uint16_t>(runStringsEnd_);
    run.room = kFirstRunRoom;
    runStringsEnd_ += kFirstRunRoom;
    runStrings_[run.start] = static_cast<uint16_t>(node);
  } else if (run.length == run.room) {
    // Moved to twice the room at the end.
    std::copy_n(&runStrings_[run.start], run.length, &runStrings_[runStringsEnd_]);
    run.start = static_cast<uint16_t>(runStringsEnd_);
    run.room = static_cast<uint16_t>(2 * run.room);
    runStringsEnd_ += run.room;
  }
  assert(runStringsEnd_ <= runStrings_.size());
  runStrings_[run.start + run.length] = static_cast<uint16_t>(code);
  ++run.length;
}

// A new table costs bits while it fills; it pays once the full one spends
// more bits a pixel than the last one did while it filled.
bool LzwCoder::TableServesWorse(size_t pixelsSoFar) {
  if (++windowCodes_ < kWatchedCodes) return false;
  const size_t windowBits = BitsWritten() - window_.bits;
  const size_t windowPixels = pixelsSoFar - window_.pixels;
  const size_t fillBits = filled_.bits - cleared_.bits;
  const size_t fillPixels = filled_.pixels - cleared_.pixels;
  window_ = {BitsWritten(), pixelsSoFar};
  windowCodes_ = 0;
  return windowBits * fillPixels > fillBits * windowPixels;
}

void LzwCoder::Clear(size_t pixelsSoFar) {
  Put(clearCode_);
  std::memset(child_.data(), 0, sizeof(uint16_t) << (2 * codeSize_));
  nextCode_ = clearCode_ + 2;
  width_ = codeSize_ + 1;
  cleared_ = {BitsWritten(), pixelsSoFar};
  // Each single pixel is the first string of its run.
  runStringsEnd_ = 0;
  for (uint32_t index = 0; index < clearCode_; ++index) EnterInRun(index, index, index);
}

void LzwCoder::Put(uint32_t code) {
  bits_ |= static_cast<uint64_t>(code) << bitCount_;
  bitCount_ += width_;
  if (bitCount_ < 32) return;
  for (int i = 0; i < 4; ++i) out_[length_++] = static_cast<uint8_t>(bits_ >> (8 * i));
  bits_ >>= 32;
  bitCount_ -= 32;
}

}  // namespace platform
