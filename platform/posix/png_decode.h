// PNG bytes straight into a premultiplied surface with libpng, for the
// desktops without a decoder of their own in the system.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/surface.h"

namespace lv {

// Null when the bytes are no PNG. Each colour is premultiplied rounding to
// the nearest, c * a / 255, as cairo and GDI+ do.
std::optional<Surface> DecodePremultipliedPng(std::span<const std::uint8_t> bytes);

}  // namespace lv
