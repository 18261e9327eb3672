// Solid colours to paint windows with, so a test can see on screen which
// window shows where.
#pragma once

#include "platform/image.h"
#include "platform/platform.h"
#include "tests/conformance/recording_window.h"

namespace lv::conformance {

constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

inline Image SolidImage(std::uint32_t rgb) {
  Image image;
  image.ok = true;
  image.pixels = Surface(8, 8);
  for (std::uint32_t& p : image.pixels.pixels) p = 0xFF000000u | rgb;
  return image;
}

inline void FillClient(Canvas& canvas, Handle h, std::uint32_t rgb) {
  const Image image = SolidImage(rgb);
  canvas.DrawImage(image, Rect{0, 0, 8, 8}, platform().GetClientRect(h));
}

// Makes the window paint itself in one colour on every WM_PAINT.
inline void PaintSolid(TestWindow& w, std::uint32_t rgb) {
  w.window.on = [&w, rgb](unsigned message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != wm::PAINT) return std::nullopt;
    if (auto canvas = platform().BeginPaint(w.h)) FillClient(*canvas, w.h, rgb);
    return 0;
  };
}

inline Point Centre(const Rect& r) { return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace lv::conformance
