// The launcher recomposes its 1200 x 800 skin on every hover change and on
// every mouse move outside its buttons.
#include <benchmark/benchmark.h>

#include <cstring>
#include <utility>

#include "benchmarks/launcher_skin_fixture.h"

namespace lv {
namespace {

// A hover moving from one button to another: two buttons change frame.
void BM_ComposeHoverChange(benchmark::State& state) {
  SkinFixture skin;
  LauncherSkin composer(skin.images[0]->pixels);
  const auto a = skin.Buttons(2), b = skin.Buttons(3);
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(composer.Compose((k ^= 1) ? a : b).surface->pixels.data());
  }
}
BENCHMARK(BM_ComposeHoverChange)->Unit(benchmark::kMicrosecond);

// A mouse move outside the buttons: nothing changes.
void BM_ComposeNoChange(benchmark::State& state) {
  SkinFixture skin;
  LauncherSkin composer(skin.images[0]->pixels);
  const auto none = skin.Buttons(-1);
  for (auto _ : state) benchmark::DoNotOptimize(composer.Compose(none).surface->pixels.data());
}
BENCHMARK(BM_ComposeNoChange)->Unit(benchmark::kMicrosecond);

// The whole surface drawn afresh, as the first call does, from a freshly
// decoded background (a copy of it, made outside the timing).
void BM_ComposeFirstCall(benchmark::State& state) {
  SkinFixture skin;
  const auto none = skin.Buttons(-1);
  for (auto _ : state) {
    state.PauseTiming();
    Surface decoded = skin.images[0]->pixels;
    state.ResumeTiming();
    LauncherSkin fresh(std::move(decoded));
    benchmark::DoNotOptimize(fresh.Compose(none).surface->pixels.data());
  }
}
BENCHMARK(BM_ComposeFirstCall)->Unit(benchmark::kMicrosecond);

// The floor of a first composition: one copy of the whole surface.
void BM_CopySurface(benchmark::State& state) {
  SkinFixture skin;
  const Surface& from = skin.images[0]->pixels;
  Surface to(from.width, from.height);
  for (auto _ : state) {
    std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size() * sizeof(from.pixels[0]));
    benchmark::DoNotOptimize(to.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopySurface)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lv
