// The launcher's input shape on a hover change: the GTK desktop learns from
// each layered update which pixels take clicks.
#include <benchmark/benchmark.h>

#include "benchmarks/launcher_skin_fixture.h"
#include "platform/gtk/input_shape.h"

namespace lv {
namespace {

// A hover moving from one button to another, as the launcher shows it: the
// skin composed again, and the shape updated for what changed.
void BM_HoverInputShape(benchmark::State& state) {
  SkinFixture skin;
  LauncherSkin composer(skin.images[0]->pixels);
  const auto a = skin.Buttons(2), b = skin.Buttons(3);
  gtk::InputShape shape;
  shape.Reset(*composer.Compose(a).surface);
  int k = 0;
  for (auto _ : state) {
    const LauncherSkin::Composed composed = composer.Compose((k ^= 1) ? b : a);
    benchmark::DoNotOptimize(shape.Update(*composed.surface, composed.changed));
  }
}
BENCHMARK(BM_HoverInputShape)->Unit(benchmark::kMicrosecond);

// The same hover when the shape is worked out from the whole surface, as
// for a surface new to the window.
void BM_HoverWholeInputShape(benchmark::State& state) {
  SkinFixture skin;
  LauncherSkin composer(skin.images[0]->pixels);
  const auto a = skin.Buttons(2), b = skin.Buttons(3);
  gtk::InputShape shape;
  int k = 0;
  for (auto _ : state) {
    shape.Reset(*composer.Compose((k ^= 1) ? b : a).surface);
    benchmark::DoNotOptimize(shape.region());
  }
}
BENCHMARK(BM_HoverWholeInputShape)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lv
