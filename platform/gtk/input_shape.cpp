/*
 * Keeps a layered window's input shape twice: as a mask with one bit per pixel, and as a cairo
 * region made of runs of opaque pixels. Reset builds both from a whole surface. Update compares
 * only the changed rectangle with the mask, flips the bits that differ, and rebuilds the region
 * only inside that rectangle, and only when some bit flipped.
 */
#include "platform/gtk/input_shape.h"

#include <algorithm>

namespace lv::gtk {
namespace {

// A pixel takes clicks when the top byte of its 32-bit value, its alpha, is nonzero.
bool Opaque(const Surface& surface, int x, int y) { return (surface.Row(y)[x] >> 24) != 0; }

// A rectangle wholly outside the surface comes out with right ≤ left, so the loops over it run
// zero times.
Rect Clip(const Surface& surface, const Rect& r) {
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, surface.width),
              std::min(r.bottom, surface.height)};
}

// The visible pixels of `area`, as one rectangle for each run of them in a row.
cairo_region_t* RegionOf(const Surface& surface, const Rect& area) {
  std::vector<cairo_rectangle_int_t> runs;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right;) {
      if (!Opaque(surface, x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < area.right && Opaque(surface, x, y)) ++x;
      runs.push_back({start, y, x - start, 1});
    }
  }
  return cairo_region_create_rectangles(runs.data(), static_cast<int>(runs.size()));
}

}  // namespace

bool InputShape::Visible(int x, int y) const {
  return (mask_[static_cast<std::size_t>(y) * words_ + x / 32] >> (x % 32)) & 1u;
}

void InputShape::Reset(const Surface& surface) {
  width_ = surface.width;
  // Each row rounds up to whole words: a width of 33 takes two words.
  words_ = (surface.width + 31) / 32;
  mask_.assign(static_cast<std::size_t>(words_) * surface.height, 0u);
  for (int y = 0; y < surface.height; ++y) {
    for (int x = 0; x < surface.width; ++x) {
      if (Opaque(surface, x, y)) mask_[static_cast<std::size_t>(y) * words_ + x / 32] |= 1u << (x % 32);
    }
  }
  region_.reset(RegionOf(surface, Rect{0, 0, surface.width, surface.height}));
}

bool InputShape::Update(const Surface& surface, const Rect& changed) {
  // A changed width or height, or no region yet, means a new surface, so everything is rebuilt.
  if (!region_ || surface.width != width_ || mask_.size() != static_cast<std::size_t>(words_) * surface.height) {
    Reset(surface);
    return true;
  }
  const Rect area = Clip(surface, changed);
  bool differs = false;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (Opaque(surface, x, y) != Visible(x, y)) {
        mask_[static_cast<std::size_t>(y) * words_ + x / 32] ^= 1u << (x % 32);
        differs = true;
      }
    }
  }
  if (!differs) return false;
  const cairo_rectangle_int_t box{area.left, area.top, area.Width(), area.Height()};
  // Subtracting the box and adding its runs back replaces just the changed area and leaves the
  // rest of the region as it was.
  cairo_region_subtract_rectangle(region_.get(), &box);
  cairo_region_t* part = RegionOf(surface, area);
  cairo_region_union(region_.get(), part);
  cairo_region_destroy(part);
  return true;
}

}  // namespace lv::gtk
