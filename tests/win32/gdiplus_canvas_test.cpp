// Skin images drawn by GDI+ as GTK draws them: a frame at its own size
// copied exactly, a stretched one smoothed, and never a neighbouring frame
// blending in.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/win32/gdiplus_canvas.h"

namespace lv::win32 {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

// A 16 x 2 memory bitmap, top-down, 32 bits a pixel.
class Bitmap {
 public:
  Bitmap() : dc_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = ::SelectObject(dc_, bitmap_);
  }
  ~Bitmap() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  std::uint32_t At(int x, int y) const {
    ::GdiFlush();
    return bits_[y * kWidth + x] | 0xFF000000;
  }
  static constexpr int kWidth = 16, kHeight = 2;

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::uint32_t* bits_ = nullptr;
};

int Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
int Green(std::uint32_t p) { return (p >> 8) & 0xFF; }

TEST(Win32Drawing, StretchedFramesAreSmoothedAndFramesAtTheirOwnSizeCopiedExactly) {
  // Two frames of 2 x 1 side by side: black and white, then red.
  Image sprite;
  sprite.ok = true;
  sprite.pixels = Surface(4, 1);
  sprite.pixels.pixels = {kBlack, kWhite, kRed, kRed};
  Bitmap target;
  {
    GdiplusCanvas canvas(target.dc());
    canvas.DrawImage(sprite, Rect{0, 0, 2, 1}, Rect{0, 0, 16, 1});  // the first frame, stretched
    canvas.DrawImage(sprite, Rect{2, 0, 4, 1}, Rect{0, 1, 2, 2});   // the second, at its own size
  }
  EXPECT_EQ(target.At(0, 0), kBlack);
  EXPECT_EQ(target.At(15, 0), kWhite);
  // Bilinear: greys between the two, as on Linux, where nearest-neighbour
  // would give only black and white.
  int greys = 0;
  for (int x = 0; x < Bitmap::kWidth; ++x) greys += Red(target.At(x, 0)) > 16 && Red(target.At(x, 0)) < 240;
  EXPECT_GE(greys, 4);
  // No red of the neighbouring frame anywhere in the stretched one.
  for (int x = 0; x < Bitmap::kWidth; ++x) EXPECT_EQ(Red(target.At(x, 0)), Green(target.At(x, 0))) << x;
  EXPECT_EQ(target.At(0, 1), kRed);
  EXPECT_EQ(target.At(1, 1), kRed);
}

}  // namespace
}  // namespace lv::win32
