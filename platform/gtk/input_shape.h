// A layered window's input shape: clicks pass through the pixels with alpha
// 0, as through a layered window's transparent parts. The shape is worked
// out once for a new surface; an update of the same surface looks again
// only at the rectangle that changed, and the region changes only when a
// pixel there turned transparent or visible. Hovering over the launcher's
// buttons redraws opaque sprites, so a hover costs a look at one button.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image.h"

namespace lv::gtk {

class InputShape {
 public:
  // The shape of a whole surface new to the window.
  void Reset(const Surface& surface);
  // The surface given to Reset, whose pixels in `changed` may have changed
  // since; true when the shape changed with them.
  bool Update(const Surface& surface, const Rect& changed);
  // Null before the first Reset.
  cairo_region_t* region() const { return region_.get(); }

 private:
  struct RegionDelete {
    void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
  };

  bool Visible(int x, int y) const;

  int width_ = 0;
  int words_ = 0;                     // 32-bit words a row of the mask takes
  std::vector<std::uint32_t> mask_;   // one bit a pixel: set where the pixel takes clicks
  std::unique_ptr<cairo_region_t, RegionDelete> region_;
};

}  // namespace lv::gtk
