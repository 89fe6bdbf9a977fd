// The mixer's frame loop, plain and vectorised, over one voice's 884-frame
// run; and whole blocks of 16 busy voices through mixVoices. The side-by-side
// comparison with other players is `selvatrix-tool music-bench`.
#include "music/music_local.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

struct Fixture {
    std::vector<int16_t> data;
    std::vector<float> out;
    Sample sample{};
    Fixture() : data(200000 + 8), out(2 * 884)
    {
        for (size_t i = 0; i < data.size(); ++i) data[i] = int16_t((i * 7919) % 60000 - 30000);
        sample.data = data.data();
        sample.length = 200000;
        sample.loopStart = 0;
        sample.loopLength = 200000;
        sample.loopMode = LoopForward;
    }
};

void runLoop(benchmark::State& state, void (*loop)(const MixRun&))
{
    Fixture f;
    MixRun run{};
    run.data = f.data.data();
    run.bufferFrames = f.data.size();
    run.position = 1000ull << 32;
    run.step = (1ull << 32) + 123456789;   // about 1.03 frames per frame
    run.frames = 884;
    run.destination = f.out.data();
    run.leftGain = 0.3f;
    run.rightGain = 0.2f;
    for (auto _ : state) {
        loop(run);
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetItemsProcessed(state.iterations() * 884);
}

void BM_RunPlain(benchmark::State& state) { runLoop(state, mixRunPlain); }
void BM_RunFast(benchmark::State& state) { runLoop(state, mixRunFast); }

void blocks(benchmark::State& state, void (*mix)(float*, int))
{
    Fixture f;
    output.rampFrames = 128;
    output.invRampFrames = 1.0f / 128;
    for (auto _ : state) {
        state.PauseTiming();
        for (int v = 0; v < 16; ++v) {
            voices[v] = Voice{};
            voices[v].sample = &f.sample;
            voices[v].step = (1ull << 32) + uint64_t(v) * 97654321;
            voices[v].position = uint64_t(v * 5000) << 32;
            voices[v].leftVolume = voices[v].lastLeftVolume = 40 + v;
            voices[v].rightVolume = voices[v].lastRightVolume = 60 - v;
            voices[v].leftLevel = voices[v].leftVolume * 256;
            voices[v].rightLevel = voices[v].rightVolume * 256;
            voices[v].direction = Forward;
        }
        state.ResumeTiming();
        for (int b = 0; b < 50; ++b) mix(f.out.data(), 884);
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetItemsProcessed(state.iterations() * 50 * 884 * 16);
}

void BM_BlocksReference(benchmark::State& state) { blocks(state, mixVoicesReference); }
void BM_BlocksFast(benchmark::State& state) { blocks(state, mixVoices); }

}  // namespace

BENCHMARK(BM_RunPlain);
BENCHMARK(BM_RunFast);
BENCHMARK(BM_BlocksReference);
BENCHMARK(BM_BlocksFast);
