/*
 * Decodes PNG bytes with libpng's simplified API into BGRA words, then premultiplies each pixel's
 * colour channels by its alpha in place.
 */
#include "platform/posix/png_decode.h"

#include <png.h>

namespace lv {

std::optional<Surface> DecodePremultipliedPng(std::span<const std::uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  Surface surface(static_cast<int>(image.width), static_cast<int>(image.height));
  if (!png_image_finish_read(&image, nullptr, surface.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  for (std::uint32_t& p : surface.pixels) {
    const std::uint32_t a = p >> 24;
    // Opaque pixels stay as read, since c * 255 / 255 is c.
    if (a == 0xFF) continue;
    // Adding 127 rounds to the nearest: c = 255, a = 128 gives 32767 / 255 = 128.
    auto pre = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    p = (a << 24) | pre(16) | pre(8) | pre(0);
  }
  return surface;
}

}  // namespace lv
