// The cost of a window.external call's arguments on the wire, by their
// number: it must grow linearly, so that a page passing tens of thousands
// of arguments cannot stall the GUI thread.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/common/bridge_wire.h"

namespace {

std::string CallWith(int arguments) {
  std::string uri = "lv-bridge://client/secret/invoke?id=1000";
  for (int i = 0; i < arguments; ++i) uri += "&a" + std::to_string(i) + "=s%E4%B8%AD" + std::to_string(i);
  return uri;
}

void BM_BridgeArguments(benchmark::State& state) {
  const std::string uri = CallWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<VARIANT> args = lv::ArgumentsOf(lv::QueryOf(uri));
    for (VARIANT& v : args) VariantClear(&v);
    benchmark::DoNotOptimize(args.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BridgeArguments)->RangeMultiplier(8)->Range(8, 1 << 15)->Complexity(benchmark::oNLogN);

}  // namespace
