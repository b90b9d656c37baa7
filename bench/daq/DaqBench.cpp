// Storing a completed 16384-sample driver buffer into the pool and demultiplexing it, on the
// simulated workstation's board. A board delivers 200000 samples a second in all; the rate
// reported (x_board_rate: multiples of it) must stay far above it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include "BenchHome.h"
#include "DTBoard.h"
#include "UserMessage.h"

namespace {

using torvi::test::UseOwnBenchHome;

void BM_StoreAndDemultiplex(benchmark::State& state) {
  UseOwnBenchHome();
  torvi::SetUserMessagePresenter([](const torvi::UserMessage&) { return torvi::IDOK; });
  DTBoard board;  // the simulated workstation's board; its type sets the list size
  board.AllocateBufferPool();
  std::vector<std::int16_t> raw(DTBoardBuffer::kMaxSamples);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> value(-32768, 32767);
  for (auto& s : raw) s = static_cast<std::int16_t>(value(random));
  for (auto _ : state) {
    DTBoardBuffer* buffer = board.StoreBuffer(static_cast<long>(raw.size()), raw.data());
    buffer->Demultiplex();
    benchmark::DoNotOptimize(buffer->GetRowStatistic(0));
    board.ReleaseBuffer(buffer);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(raw.size()));
  state.counters["x_board_rate"] = benchmark::Counter(static_cast<double>(state.iterations()) * raw.size() / 200000.0,
                                                      benchmark::Counter::kIsRate);
  board.FreeBufferPool();
}
BENCHMARK(BM_StoreAndDemultiplex);

}  // namespace

