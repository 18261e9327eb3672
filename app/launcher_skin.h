// Composes the launcher's whole per-pixel-alpha surface: the background and
// each button's current sprite frame. The background's own pixels become the
// surface, and only what lies under the buttons is kept besides: the
// launcher holds one whole picture, the one on screen. The result is the
// same as drawing everything afresh into a transparent surface on every
// call, but only the buttons whose frame changed are redrawn, so hover
// changes stay cheap.
#pragma once

#include <memory>
#include <vector>

#include "platform/image.h"

namespace lv {

class LauncherSkin {
 public:
  struct Button {
    const Image* image;  // a vertical sprite whose frames are the size of `rect`; may be null
    Rect rect;
    int state;
  };

  // Takes the background's pixels, without a copy.
  explicit LauncherSkin(Surface background);

  struct Composed {
    std::shared_ptr<const Surface> surface;
    Rect changed;  // what differs from the last call's surface: all of it on the first call
  };

  // The surface, of the background's size: the same buffer on every call,
  // changed in place. Every call passes the same buttons, which must not
  // overlap, with the same rectangles.
  Composed Compose(const std::vector<Button>& buttons);

 private:
  std::shared_ptr<Surface> composed_;
  std::vector<Surface> under_;  // the background under each button
  std::vector<int> drawn_states_;
};

}  // namespace lv
