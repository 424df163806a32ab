#pragma once
// The graphics mode's two pages, behind one gate.
//
// A polygon's outline is held back from its page for as long as the lines
// drawn after it run along its edges, from the first, in the same
// direction: those lines cover exactly its pixels, so once they have drawn
// every edge nothing of it would be left, and it is never drawn. A bevelled
// shape (a fill, then its rim in two colours) is drawn so, and skipping its
// outline is a tenth of a frame.
//
// So that no call can see, draw on or show a page without what is held, the
// pages are this class's alone and every way to one passes the gate: Open
// draws what is held (the outline as it would have been drawn, then the
// lines that ran along it again, over it) before it hands out the page, and
// Line and Polygon, which do the holding, draw it wherever they do not
// hold. A new drawing call cannot forget it: it has no page but from here.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/raster/draw.h"
#include "platform/raster/page.h"

namespace platform {

// Where a call draws: the page's number, and through which origin and clip
// rectangle (the viewport's, or the screen's without clipping).
struct Place {
  int page = 0;
  int originX = 0;
  int originY = 0;
  Rect clip = {};

  bool operator==(const Place&) const = default;
};

class HeldPages {
 public:
  // Both pages blank, nothing held.
  void Clear();

  // The page, with what is held drawn first: for whatever reads, draws on or
  // shows it.
  Page& Open(int page) {
    if (outline_.held) DrawHeld();
    return pages_[static_cast<std::size_t>(page)];
  }
  // The target of a drawing at `place`, with what is held drawn first.
  Target Open(const Place& place) {
    if (outline_.held) DrawHeld();
    return TargetOf(place);
  }

  // A line in `colour`, coordinates relative to the place's origin.
  void Line(const Place& place, int x1, int y1, int x2, int y2, uint8_t colour) {
    if (outline_.held) {
      LineWhileHeld(place, x1, y1, x2, y2, colour);
    } else {
      DrawLine(TargetOf(place), x1, y1, x2, y2, colour);
    }
  }
  // A polygon's inside in the pattern and `fill`, then its closed outline in
  // `colour`; `points` holds `count` (x, y) pairs.
  void Polygon(const Place& place, int count, const int16_t* points, const Pattern& pattern, uint8_t fill,
               uint8_t colour);

 private:
  static constexpr int kMostHeldPoints = 8;  // larger polygons are outlined at once

  struct HeldOutline {
    bool held = false;
    Place place = {};
    uint8_t colour = 0;
    int count = 0;
    std::array<int16_t, 2 * kMostHeldPoints> points = {};
    int covered = 0;  // the edges the lines have run along so far, from the first
    std::array<uint8_t, kMostHeldPoints> coverColours = {};  // those lines' colours
  };

  Target TargetOf(const Place& place) {
    return {&pages_[static_cast<std::size_t>(place.page)], place.originX, place.originY, place.clip};
  }
  void LineWhileHeld(const Place& place, int x1, int y1, int x2, int y2, uint8_t colour);
  // Draws the held outline, and the lines that ran along it since.
  void DrawHeld();

  std::array<Page, kPageCount> pages_ = {};
  HeldOutline outline_;
};

}  // namespace platform
