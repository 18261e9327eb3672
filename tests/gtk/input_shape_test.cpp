/*
 * Checks that InputShape, which keeps a cairo region of the pixels that take clicks, stays equal
 * after each incremental Update to a shape rebuilt from the whole surface with Reset. Tests paint
 * pixels straight into the surface with Fill and then name a changed rectangle to Update. Update
 * returns whether the region moved, and SameAsWhole compares the result with a fresh Reset.
 */
#include "platform/gtk/input_shape.h"

#include <gtest/gtest.h>

namespace lv::gtk {
namespace {

constexpr std::uint32_t kOpaque = 0xff336699u;
constexpr std::uint32_t kOtherOpaque = 0xff996633u;
constexpr std::uint32_t kTranslucent = 0x10101010u;

// Writes the pixel over rows top to bottom-1 and columns left to right-1, so right and bottom are
// exclusive edges; an empty rect writes nothing.
void Fill(Surface& s, const Rect& r, std::uint32_t pixel) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) s.Row(y)[x] = pixel;
  }
}

// The shape of `surface` worked out from scratch.
bool SameAsWhole(const InputShape& shape, const Surface& surface) {
  // A fresh shape built by Reset is the reference that every incremental result must equal.
  InputShape whole;
  whole.Reset(surface);
  return cairo_region_equal(shape.region(), whole.region());
}

TEST(InputShapeTest, AnUpdateChangesTheShapeOnlyWhereAlphaChanged) {
  // A launcher-like surface: transparent margins around an opaque body, 33
  // pixels wide so a row spans two mask words.
  Surface surface(70, 40);
  Fill(surface, Rect{5, 5, 65, 35}, kOpaque);
  InputShape shape;
  shape.Reset(surface);
  // cairo rectangles are x, y, width and height, so this is the same area as Rect{5, 5, 65, 35}.
  const cairo_rectangle_int_t body{5, 5, 60, 30};
  ASSERT_EQ(cairo_region_contains_rectangle(shape.region(), &body), CAIRO_REGION_OVERLAP_IN);
  // A single rectangle means the transparent margins are left out of the region.
  EXPECT_EQ(cairo_region_num_rectangles(shape.region()), 1);

  struct Step {
    const char* what;
    Rect rect;
    std::uint32_t pixel;
    Rect changed;  // what the update names
    bool shape_changes;
  };
  // A named area may be wider than the painted one or run past the 70 by 40 surface. Repainting
  // with another opaque colour, repainting the same pixels, or naming nothing must all report no
  // change.
  const Step steps[] = {
      {"a hover frame of another colour", {10, 10, 40, 20}, kOtherOpaque, {10, 10, 40, 20}, false},
      {"a sprite with a transparent corner", {30, 8, 36, 12}, 0u, {28, 8, 40, 14}, true},
      {"faint alpha still takes clicks", {30, 8, 36, 12}, kTranslucent, {30, 8, 36, 12}, true},
      {"a button over the edge", {60, 30, 70, 40}, kOpaque, {60, 30, 90, 60}, true},
      {"the same pixels again", {60, 30, 70, 40}, kOpaque, {60, 30, 70, 40}, false},
      {"nothing named", {0, 0, 0, 0}, 0u, {0, 0, 0, 0}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Fill(surface, step.rect, step.pixel);
    EXPECT_EQ(shape.Update(surface, step.changed), step.shape_changes);
    EXPECT_TRUE(SameAsWhole(shape, surface));
  }
}

TEST(InputShapeTest, AnUpdateBeforeAnyShapeTakesTheWholeSurface) {
  Surface surface(8, 8);
  Fill(surface, Rect{2, 2, 4, 4}, kOpaque);
  InputShape shape;
  // The named 1 by 1 corner holds no opaque pixel, yet a first Update returns true and matches the
  // whole surface, so with no earlier shape the named area does not limit the work.
  EXPECT_TRUE(shape.Update(surface, Rect{0, 0, 1, 1}));
  EXPECT_TRUE(SameAsWhole(shape, surface));
}

}  // namespace
}  // namespace lv::gtk
