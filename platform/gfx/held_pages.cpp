/*
 * Fills a polygon at once but keeps its outline in outline_, one at a time. Each later line is
 * compared with the next uncovered edge: a match is drawn and counted, while anything else first
 * brings the outline onto its page through Open.
 */
#include "platform/gfx/held_pages.h"

#include <algorithm>

namespace platform {

namespace {

// Edge i runs from point i to the next, the last one back to point 0: of 4 points, edge 3 joins 3
// and 0.
void DrawEdge(const Target& target, const int16_t* points, int count, int i, uint8_t colour) {
  const int j = i + 1 < count ? i + 1 : 0;
  DrawLine(target, points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], colour);
}

}  // namespace

void HeldPages::Clear() {
  // Dropped undrawn; otherwise the next Open would put it on the blanked page.
  outline_.held = false;
  for (Page& page : pages_) page.fill(0);
}

void HeldPages::LineWhileHeld(const Place& place, int x1, int y1, int x2, int y2, uint8_t colour) {
  // Whether the line is the held outline's next edge, drawn at its place.
  const int i = outline_.covered;
  const int j = i + 1 < outline_.count ? i + 1 : 0;
  const int16_t* points = outline_.points.data();
  if (x1 == points[2 * i] && y1 == points[2 * i + 1] && x2 == points[2 * j] && y2 == points[2 * j + 1] &&
      place == outline_.place) {
    // TargetOf, as Open would draw the outline now and end the holding.
    DrawLine(TargetOf(place), x1, y1, x2, y2, colour);
    outline_.coverColours[static_cast<size_t>(outline_.covered++)] = colour;
    // Every edge drawn over: the outline would not show.
    if (outline_.covered == outline_.count) outline_.held = false;
    return;
  }
  DrawLine(Open(place), x1, y1, x2, y2, colour);
}

void HeldPages::Polygon(const Place& place, int count, const int16_t* points, const Pattern& pattern,
                        uint8_t fill, uint8_t colour) {
  // Also draws an earlier polygon's held outline beneath this fill, freeing outline_ for reuse.
  const Target target = Open(place);
  FillPolygon(target, count, points, pattern, fill);
  if (count > kMostHeldPoints) {
    for (int i = 0; i < count; ++i) DrawEdge(target, points, count, i, colour);
    return;
  }
  outline_.held = true;
  outline_.place = place;
  outline_.colour = colour;
  outline_.count = count;
  std::copy(points, points + 2 * count, outline_.points.begin());
  outline_.covered = 0;
}

void HeldPages::DrawHeld() {
  outline_.held = false;
  const Target target = TargetOf(outline_.place);
  const int16_t* points = outline_.points.data();
  for (int i = 0; i < outline_.count; ++i) DrawEdge(target, points, outline_.count, i, outline_.colour);
  // Replayed after the whole outline because edges share corners: with 2 of 4 covered, all 4 are
  // drawn, then edges 0 and 1 again in their own colours.
  for (int i = 0; i < outline_.covered; ++i) {
    DrawEdge(target, points, outline_.count, i, outline_.coverColours[static_cast<size_t>(i)]);
  }
}

}  // namespace platform
