#pragma once
// Reads back the palette PNGs that armsim writes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct PngImage {
  int width = 0;
  int height = 0;
  int colourType = -1;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint8_t> pixels;    // one palette index a pixel
  bool hasPhys = false;
  uint32_t physX = 0;
  uint32_t physY = 0;

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// False, with a reason, for anything but an 8-bit palette PNG.
bool ReadPng(const std::string& path, PngImage& image, std::string& error);
