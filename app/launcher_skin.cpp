#include "app/launcher_skin.h"

#include <algorithm>
#include <cstring>

#include "app/skin_image.h"

namespace lv {
namespace {

Rect ClipTo(const Surface& s, const Rect& r) {
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, s.width), std::min(r.bottom, s.height)};
}

// The pixels of `r` (clipped to the surface) as a surface of their own.
Surface CopyOut(const Surface& from, const Rect& r) {
  const Rect c = ClipTo(from, r);
  if (c.IsEmpty()) return Surface{};
  Surface patch(c.Width(), c.Height());
  for (int y = 0; y < patch.height; ++y) {
    std::memcpy(patch.Row(y), from.Row(c.top + y) + c.left, static_cast<std::size_t>(patch.width) * sizeof(std::uint32_t));
  }
  return patch;
}

void CopyIn(Surface& to, const Surface& patch, const Rect& r) {
  const Rect c = ClipTo(to, r);
  for (int y = 0; y < patch.height; ++y) {
    std::memcpy(to.Row(c.top + y) + c.left, patch.Row(y), static_cast<std::size_t>(patch.width) * sizeof(std::uint32_t));
  }
}

}  // namespace

// The background over a transparent surface is the background itself:
// premultiplied pixels blend onto nothing unchanged.
LauncherSkin::LauncherSkin(Surface background) : composed_(std::make_shared<Surface>(std::move(background))) {}

LauncherSkin::Composed LauncherSkin::Compose(const std::vector<Button>& buttons) {
  Rect changed;
  if (drawn_states_.empty()) {
    under_.resize(buttons.size());
    drawn_states_.assign(buttons.size(), -1);
    changed = Rect{0, 0, composed_->width, composed_->height};
  }
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const Button& b = buttons[i];
    if (drawn_states_[i] == b.state) continue;
    if (drawn_states_[i] == -1) {
      under_[i] = CopyOut(*composed_, b.rect);  // still the background: no button drawn there yet
    } else {
      CopyIn(*composed_, under_[i], b.rect);
    }
    if (b.image && b.image->ok) {
      BlendInto(*composed_, b.image->pixels, VerticalFrame(b.rect.Width(), b.rect.Height(), b.state), b.rect);
    }
    drawn_states_[i] = b.state;
    changed = Union(changed, ClipTo(*composed_, b.rect));
  }
  return {composed_, changed};
}

}  // namespace lv
