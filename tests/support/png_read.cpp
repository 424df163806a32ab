/*
 * Loads a palette PNG through libpng into a PngImage, in the order libpng needs: the header first,
 * then the format check, the palette and density, and last the rows. Each way out after the file
 * is open closes it and frees libpng's structs.
 */
#include "tests/support/png_read.h"

#include <cstdio>
#include <png.h>

bool ReadPng(const std::string& path, PngImage& image, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so a failure in a later call, even halfway
  // through the rows, ends in this branch.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    error = "not a readable PNG: " + path;
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (image.colourType != PNG_COLOR_TYPE_PALETTE || depth != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    error = "not an 8-bit palette PNG: " + path;
    return false;
  }
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  image.palette.clear();
  for (int i = 0; i < count; ++i) {
    // Red 0x12, green 0x34 and blue 0x56 give 0x123456.
    image.palette.push_back(static_cast<uint32_t>(colours[i].red) << 16 |
                            static_cast<uint32_t>(colours[i].green) << 8 | colours[i].blue);
  }
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  image.hasPhys = png_get_pHYs(png, info, &x, &y, &unit) != 0;
  image.physX = x;
  image.physY = y;
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), 0);
  for (int row = 0; row < image.height; ++row) {
    // At 8 bits a pixel a row is exactly width bytes, so the rows lie end to end.
    png_read_row(png, image.pixels.data() + static_cast<size_t>(row * image.width), nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}
