#include "platform/screen/terminal/terminal_images.h"

#include <glib.h>

#include <cstdio>

namespace platform {

namespace {

// The kitty graphics protocol takes its data in pieces of at most this many
// bytes of base64.
constexpr size_t kKittyChunk = 4096;

// The PNG in base64, as both protocols carry it.
std::string Base64(const std::string& png) {
  gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
  std::string text(base64);
  g_free(base64);
  return text;
}

}  // namespace

void AppendKittyImage(const std::string& png, const PictureCells& cells, std::string& out) {
  AppendMoveTo(cells.row, cells.column, out);
  const std::string data = Base64(png);
  out += kKittyDeleteAll;
  char head[128];
  for (size_t start = 0; start < data.size() || start == 0; start += kKittyChunk) {
    const bool more = start + kKittyChunk < data.size();
    if (start == 0) {
      std::snprintf(head, sizeof head, "\x1b_Ga=T,f=100,c=%d,r=%d,C=1,q=2,m=%d;", cells.columns, cells.rows,
                    more ? 1 : 0);
    } else {
      std::snprintf(head, sizeof head, "\x1b_Gm=%d;", more ? 1 : 0);
    }
    out += head;
    out.append(data, start, kKittyChunk);
    out += "\x1b\\";
  }
}

void AppendItermImage(const std::string& png, const PictureCells& cells, std::string& out) {
  AppendMoveTo(cells.row, cells.column, out);
  char head[128];
  std::snprintf(head, sizeof head, "\x1b]1337;File=inline=1;size=%zu;width=%d;height=%d;preserveAspectRatio=0:",
                png.size(), cells.columns, cells.rows);
  out += head;
  out += Base64(png);
  out += '\a';
}

}  // namespace platform
