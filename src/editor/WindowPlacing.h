#pragma once
// Where the code editor and the viewers open, from what was stored of
// them, and how big the image viewer is for a picture. Rectangles are the
// windows' content areas in screen pixels.

#include <optional>
#include <string_view>
#include <vector>

namespace trimora::editor {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The code editor's design size and place, also its smallest size.
inline constexpr Rect kEditorDesign{500, 150, 480, 320};

// The editor's rectangle from its stored keys ("EditCodeHeight",
// "EditCodeWidth", "EditCodeLeft", "EditCodeTop", "" when missing): a
// missing size keeps the design size, a size below it grows to it; a
// missing or negative left is 500, a missing or negative top 150. A value
// that is not a whole number counts as missing.
Rect editorGeometry(std::string_view height, std::string_view width, std::string_view left,
                    std::string_view top);

// A stored rectangle kept on the screens (their available areas): when its
// top-left corner lies on none of them, it moves to the design place on the
// first screen; it never grows beyond that screen's area.
Rect fitToScreens(Rect r, const std::vector<Rect>& screens);

// The position the viewers are moved to from their stored left and top:
// none when either is 0 (nothing stored); a negative left becomes 350 and a
// negative top 100.
struct Point {
  int left = 0, top = 0;
  bool operator==(const Point&) const = default;
};
std::optional<Point> storedViewerPlace(int left, int top);

// The image viewer's size for a picture: the picture's width, its height
// plus the strip below it (stripHeight), at least 500 × 350, and at most the
// screen's available width and height less 20 where it would not fit.
struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
inline constexpr int kImageStripHeight = 54;
Size imageWindowSize(int pictureWidth, int pictureHeight, int stripHeight, int availableWidth,
                     int availableHeight);

}  // namespace trimora::editor
