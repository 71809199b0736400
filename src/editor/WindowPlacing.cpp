/*
 * Computes window places and sizes by plain arithmetic on the values passed in, without touching a
 * window. The editor's stored texts are parsed into a rectangle, which can then be fitted to the
 * screens. The viewers' place and the image window's size follow rules of their own.
 */
#include "editor/WindowPlacing.h"

#include <charconv>

namespace trimora::editor {

namespace {

std::optional<int> number(std::string_view s) {
  int v = 0;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, v);
  // Parsing stops at the first character that doesn't belong to a number, so "480px" ends early
  // and is refused, as are a leading blank and a value too large for int.
  if (s.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return v;
}

bool contains(const Rect& area, int x, int y) {
  return x >= area.left && y >= area.top && x < area.left + area.width &&
         y < area.top + area.height;
}

}  // namespace

Rect editorGeometry(std::string_view height, std::string_view width, std::string_view left,
                    std::string_view top) {
  Rect r = kEditorDesign;
  if (auto h = number(height)) r.height = std::max(*h, kEditorDesign.height);
  if (auto w = number(width)) r.width = std::max(*w, kEditorDesign.width);
  if (auto l = number(left); l && *l >= 0) r.left = *l;
  if (auto t = number(top); t && *t >= 0) r.top = *t;
  return r;
}

Rect fitToScreens(Rect r, const std::vector<Rect>& screens) {
  if (screens.empty()) return r;
  const Rect* on = nullptr;
  for (const Rect& s : screens)
    if (contains(s, r.left, r.top)) on = &s;
  if (!on) {
    on = &screens.front();
    r.left = on->left + kEditorDesign.left;
    r.top = on->top + kEditorDesign.top;
    // On a first screen of 400 × 300 the design offset 500, 150 lies outside, so the screen's own
    // corner is used.
    if (!contains(*on, r.left, r.top)) {
      r.left = on->left;
      r.top = on->top;
    }
  }
  // The size shrinks before the place is clamped, so the rightmost left edge is never off the
  // screen: 1920 wide from 0, a 480 wide window at 1700 moves to 1440.
  r.width = std::min(r.width, on->width);
  r.height = std::min(r.height, on->height);
  // Keep the whole window on that screen where it fits.
  r.left = std::max(on->left, std::min(r.left, on->left + on->width - r.width));
  r.top = std::max(on->top, std::min(r.top, on->top + on->height - r.height));
  return r;
}

std::optional<Point> storedViewerPlace(int left, int top) {
  if (left == 0 || top == 0) return std::nullopt;
  return Point{left < 0 ? 350 : left, top < 0 ? 100 : top};
}

Size imageWindowSize(int pictureWidth, int pictureHeight, int stripHeight, int availableWidth,
                     int availableHeight) {
  Size s{std::max(pictureWidth, 500), std::max(pictureHeight + stripHeight, 350)};
  if (availableWidth > 0 && s.width > availableWidth) s.width = availableWidth - 20;
  if (availableHeight > 0 && s.height > availableHeight) s.height = availableHeight - 20;
  return s;
}

}  // namespace trimora::editor
