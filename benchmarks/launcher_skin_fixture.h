// The launcher's skin as the program loads it: the background and the six
// buttons' sprites, with the buttons' rectangles.
#pragma once

#include <vector>

#include "app/launcher_skin.h"
#include "app/skin_image.h"
#include "platform/headless/headless_platform.h"

namespace lv {

struct SkinFixture {
  SkinFixture() {
    SetPlatform(&desk);
    const int ids[] = {149, 138, 152, 153, 133, 139, 131};
    for (int id : ids) LoadPngImage(id, images.emplace_back());
    SetPlatform(nullptr);
  }
  std::vector<LauncherSkin::Button> Buttons(int hovered) const {
    const Rect rects[] = {{1025, 213, 1053, 241}, {1070, 214, 1093, 227}, {367, 219, 466, 255},
                          {470, 219, 569, 255},   {838, 219, 937, 255},   {736, 219, 835, 255}};
    std::vector<LauncherSkin::Button> out;
    for (int i = 0; i < 6; ++i) out.push_back({images[i + 1].get(), rects[i], i == hovered ? 1 : 0});
    return out;
  }
  headless::HeadlessPlatform desk;
  std::vector<ImagePtr> images;
};

}  // namespace lv
