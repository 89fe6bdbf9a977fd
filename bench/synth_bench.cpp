// Synthesising the eight instrument samples, as loadSong does at start-up.
#include "content/content.h"
#include "synth/synth.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Parallel arrays: points[s] is the output buffer for patch number instruments[s]. Each buffer is
// 8 points longer than its sample, and the benchmarks subtract those 8 again.
struct Buffers {
    std::vector<std::vector<int16_t>> points;
    std::vector<int> instruments;
};

Buffers makeBuffers()
{
    Buffers b;
    for (int i = 0; i < PatchTableSize; ++i) {
        // Null entries are skipped, so s is not the patch number: with entry 5 null, s = 5 is
        // instrument 6.
        if (!patchTable[i]) continue;
        uint8_t bytes[MaxPatchBytes] = {};
        for (uint32_t k = 0; k < patchSizes[i]; ++k) bytes[k] = patchTable[i][k];
        b.instruments.push_back(i);
        b.points.emplace_back(inspectPatch(bytes).sampleLength + 8);
    }
    return b;
}

void AllEightSamples(benchmark::State& state)
{
    Buffers b = makeBuffers();
    int64_t points = 0;
    for (auto _ : state) {
        resetSegmentCursor();
        for (size_t s = 0; s < b.instruments.size(); ++s) {
            const int length = int(b.points[s].size() - 8);
            // The callback takes its length in bytes, hence two for each 16-bit point.
            synthSampleCallback(b.points[s].data(), length * 2, 16, b.instruments[s], 0);
            points += length;
        }
        benchmark::DoNotOptimize(b.points[0].data());
    }
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
BENCHMARK(AllEightSamples)->Unit(benchmark::kMillisecond);

void OneSample(benchmark::State& state)
{
    Buffers b = makeBuffers();
    const size_t s = size_t(state.range(0));
    for (auto _ : state) {
        synthSampleCallback(b.points[s].data(), int(b.points[s].size() - 8) * 2, 16, b.instruments[s], 0);
        benchmark::DoNotOptimize(b.points[s].data());
    }
    // The argument counts filled buffers, so the label gives the real patch number.
    state.SetLabel("instrument " + std::to_string(b.instruments[s]));
}
BENCHMARK(OneSample)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace
