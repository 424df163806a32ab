#include "platform/record/png_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>

#include "platform/record/output_file.h"

namespace platform {

namespace {

// Pixels per unit that make a pixel 35/48 as wide as it is high: 640 x 350
// shown as 4:3.
constexpr png_uint_32 kPixelsPerUnitX = 48;
constexpr png_uint_32 kPixelsPerUnitY = 35;

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  std::longjmp(png_jmpbuf(png), 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Everything that setjmp may come back to lives outside this function, so no
// local is touched after a longjmp.
bool Encode(FILE* file, const Page& page, const Palette& palette, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error.empty()) error = "out of memory";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[kColourCount];
  for (int i = 0; i < kColourCount; ++i) {
    colours[i].red = static_cast<png_byte>(palette[static_cast<size_t>(i)] >> 16);
    colours[i].green = static_cast<png_byte>(palette[static_cast<size_t>(i)] >> 8);
    colours[i].blue = static_cast<png_byte>(palette[static_cast<size_t>(i)]);
  }
  png_set_PLTE(png, info, colours, kColourCount);
  png_set_pHYs(png, info, kPixelsPerUnitX, kPixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < kScreenHeight; ++y) {
    png_write_row(png, page.data() + y * kScreenWidth);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// A file that was there before is overwritten in place and never removed,
// even when writing fails: it may be the user's own, or no plain file at all
// (a device, say), and removing it would destroy what it was.
bool WritePng(const std::string& path, const Page& page, const Palette& palette,
              std::string& error) {
  error.clear();
  OutputFile output;
  if (!OpenOutput(path, output, error)) return false;
  FILE* file = fdopen(output.fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    DiscardOutput(path, output);
    return false;
  }
  bool ok = Encode(file, page, palette, error);
  if (std::fflush(file) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  // fclose closes the file's descriptor.
  output.fd = -1;
  if (std::fclose(file) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  if (!ok) DiscardOutput(path, output);
  return ok;
}

bool WriteScreenshot(const std::string& path, const Page& page, const Palette& palette, std::string& error) {
  std::string reason;
  if (MakeFoldersFor(path, reason) && WritePng(path, page, palette, reason)) return true;
  error = "cannot write the screenshot " + path + ": " + reason;
  return false;
}

bool EncodePng(const Page& page, const Palette& palette, std::string& png, std::string& error) {
  error.clear();
  char* bytes = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&bytes, &size);
  if (memory == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  const bool ok = Encode(memory, page, palette, error);
  std::fclose(memory);
  if (ok) png.assign(bytes, size);
  std::free(bytes);
  return ok;
}

}  // namespace platform
