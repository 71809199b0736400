/*
 * Checks where the editor and the image viewer open and how large, from stored values, screen
 * rectangles and image sizes. The functions take plain values, so no real window or screen is
 * needed.
 */
#include "editor/WindowPlacing.h"

#include <gtest/gtest.h>

namespace trimora::editor {

TEST(WindowPlacing, EditorFromItsStoredKeys) {
  struct Case {
    // Stored order is height, width, left, top, but Rect is left, top, width, height.
    const char *h, *w, *l, *t;
    Rect want;
  };
  const Case cases[] = {
      {"", "", "", "", {500, 150, 480, 320}},
      {"400", "700", "10", "20", {10, 20, 700, 400}},
      {"", "", "-20", "-5", {500, 150, 480, 320}},
      {"", "", "0", "0", {0, 0, 480, 320}},
      {"100", "100", "x", "12px", {500, 150, 480, 320}},
  };
  for (const Case& c : cases) EXPECT_EQ(editorGeometry(c.h, c.w, c.l, c.t), c.want) << c.l;
}

// A window past the edge keeps its size: 1280 - 480 puts its left at 800.
TEST(WindowPlacing, EditorKeptOnTheScreens) {
  const std::vector<Rect> screens{{0, 0, 1280, 1000}, {1280, 0, 1024, 768}};
  // On a screen: kept; on the second screen: kept there.
  EXPECT_EQ(fitToScreens({40, 60, 600, 400}, screens), (Rect{40, 60, 600, 400}));
  EXPECT_EQ(fitToScreens({1300, 10, 600, 400}, screens), (Rect{1300, 10, 600, 400}));
  // Left where a screen was unplugged: back at the design place, no larger
  // than the screen.
  EXPECT_EQ(fitToScreens({3000, 50, 2000, 1200}, screens), (Rect{0, 0, 1280, 1000}));
  EXPECT_EQ(fitToScreens({3000, 50, 600, 400}, screens), (Rect{500, 150, 600, 400}));
  // Hanging over the screen's edge: moved in.
  EXPECT_EQ(fitToScreens({1000, 900, 480, 320}, {{0, 0, 1280, 1000}}), (Rect{800, 680, 480, 320}));
}

TEST(WindowPlacing, ViewerPlaceAndImageSize) {
  // A left of 0 means no stored place, whatever the top; a negative left or top is replaced on its
  // own.
  EXPECT_EQ(storedViewerPlace(0, 120), std::nullopt);
  EXPECT_EQ(storedViewerPlace(-30, 50), (Point{350, 50}));
  EXPECT_EQ(storedViewerPlace(40, -5), (Point{40, 100}));

  struct Case {
    int w, h, availW, availH;
    Size want;
  };
  // The strip adds 54 to the height, so 600 gives 654. The result is at least 500 by 350 and at
  // most the available size less 20 each way.
  const Case cases[] = {
      {120, 80, 1280, 778, {500, 350}},
      {300, 200, 1280, 778, {500, 350}},
      {800, 600, 1280, 778, {800, 654}},
      {2000, 1500, 1280, 778, {1260, 758}},
      {1600, 1200, 1024, 700, {1004, 680}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(imageWindowSize(c.w, c.h, kImageStripHeight, c.availW, c.availH), c.want) << c.w;
}

}  // namespace trimora::editor
