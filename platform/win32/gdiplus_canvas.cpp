#include "platform/win32/gdiplus_canvas.h"

#include <algorithm>

#include "platform/win32/win32_platform.h"

namespace lv::win32 {

GdiplusCanvas::GdiplusCanvas(HDC dc) : graphics_(dc) {
  // Pixel centres on the half, so that a frame drawn at its own size is
  // copied exactly.
  graphics_.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  graphics_.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
}

void GdiplusCanvas::DrawImage(const Image& image, const Rect& src, const Rect& dst) {
  if (!image.ok) return;  // a failed image draws nothing
  const Surface& s = image.pixels;
  const Gdiplus::Rect to(dst.left, dst.top, dst.Width(), dst.Height());
  // GDI+ only reads the pixels it is given for drawing.
  auto* pixels = reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(s.pixels.data()));
  if (src.left < 0 || src.top < 0 || src.right > s.width || src.bottom > s.height || src.IsEmpty()) {
    // A source beyond the image (a blink step past its sprite) draws what lies inside, which may be nothing.
    Gdiplus::Bitmap bitmap(s.width, s.height, s.width * 4, PixelFormat32bppPARGB, pixels);
    graphics_.DrawImage(&bitmap, to, src.left, src.top, src.Width(), src.Height(), Gdiplus::UnitPixel);
    return;
  }
  // Scaled as on Linux: a frame at its own size copied pixel for pixel, a
  // stretched one smoothed bilinearly. The bitmap is the frame alone, and
  // its edges are mirrored, so no neighbouring frame and no transparent
  // border blends in.
  const bool same_size = src.Width() == dst.Width() && src.Height() == dst.Height();
  graphics_.SetInterpolationMode(same_size ? Gdiplus::InterpolationModeNearestNeighbor
                                           : Gdiplus::InterpolationModeBilinear);
  Gdiplus::Bitmap frame(src.Width(), src.Height(), s.width * 4, PixelFormat32bppPARGB,
                        pixels + (static_cast<std::size_t>(src.top) * s.width + src.left) * 4);
  Gdiplus::ImageAttributes edges;
  edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
  graphics_.DrawImage(&frame, to, 0, 0, src.Width(), src.Height(), Gdiplus::UnitPixel, &edges);
}

void GdiplusCanvas::DrawText(const std::wstring& text, const FontSpec& font, std::uint32_t argb,
                             const RectF& layout) {
  Gdiplus::FontFamily family(font.family.c_str());
  // A family the system lacks gives way to its sans-serif one, if it has one.
  const Gdiplus::FontFamily* chosen = family.GetLastStatus() == Gdiplus::Ok ? &family
                                                                            : Gdiplus::FontFamily::GenericSansSerif();
  if (!chosen) return;
  const Gdiplus::Font gdi_font(chosen, font.pixel_size, font.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                               Gdiplus::UnitPixel);
  const Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
  const INT length = static_cast<INT>(text.size());
  if (layout.width > 0 && layout.height > 0) {
    const Gdiplus::StringFormat format;
    graphics_.DrawString(text.c_str(), length, &gdi_font,
                         Gdiplus::RectF(layout.x, layout.y, layout.width, layout.height), &format, &brush);
  } else {
    graphics_.DrawString(text.c_str(), length, &gdi_font, Gdiplus::PointF(layout.x, layout.y), &brush);
  }
}

PaintCanvas::PaintCanvas(HWND hwnd) : hwnd_(hwnd), window_dc_(::BeginPaint(hwnd, &paint_)) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  size_ = SIZE{std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom)};
  memory_dc_ = ::CreateCompatibleDC(window_dc_);
  bitmap_ = ::CreateCompatibleBitmap(window_dc_, size_.cx, size_.cy);
  old_bitmap_ = ::SelectObject(memory_dc_, bitmap_);
  canvas_ = std::make_unique<GdiplusCanvas>(memory_dc_);
}

PaintCanvas::~PaintCanvas() {
  canvas_.reset();
  ::BitBlt(window_dc_, 0, 0, size_.cx, size_.cy, memory_dc_, 0, 0, SRCCOPY);
  ::SelectObject(memory_dc_, old_bitmap_);
  ::DeleteObject(bitmap_);
  ::DeleteDC(memory_dc_);
  ::EndPaint(hwnd_, &paint_);
}

void PaintCanvas::DrawImage(const Image& image, const Rect& src, const Rect& dst) {
  canvas_->DrawImage(image, src, dst);
}

void PaintCanvas::DrawText(const std::wstring& text, const FontSpec& font, std::uint32_t argb, const RectF& layout) {
  canvas_->DrawText(text, font, argb, layout);
}

std::unique_ptr<Canvas> Win32Platform::BeginPaint(Handle h) {
  const HWND hwnd = HwndOf(h);
  if (!hwnd) return nullptr;
  return std::make_unique<PaintCanvas>(hwnd);
}

bool Win32Platform::FontFamilyExists(const std::wstring& family) {
  const Gdiplus::FontFamily f(family.c_str());
  return f.GetLastStatus() == Gdiplus::Ok;
}

}  // namespace lv::win32
