// The mixer's frame loop, plain and vectorised, over one voice's run at
// several steps, with and without a ramp; whole blocks of 16 busy voices
// through mixVoices; and two minutes of the embedded and the dense song
// through the output's block path. The side-by-side comparison with other
// players is `selvatrix-tool music-bench`.
#include "music/music_local.h"
#include "tools/tool.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

using namespace music;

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

// One voice's run at a step of range(0) / 100 frames per frame: 884 frames,
// or with range(1) set a 128-frame ramp.
void runLoop(benchmark::State& state, RunGains (*loop)(const MixRun&))
{
    const bool ramp = state.range(1) != 0;
    const int frames = ramp ? 128 : 884;
    Fixture f;
    MixRun run{};
    run.data = f.data.data();
    run.bufferFrames = f.data.size();
    run.position = 1000ull << 32;
    run.step = (uint64_t(state.range(0)) << 32) / 100 + 12345;
    run.frames = frames;
    run.destination = f.out.data();
    run.leftGain = 0.3f;
    run.rightGain = 0.2f;
    run.ramping = ramp;
    run.leftRampStep = 0.001f;
    run.rightRampStep = -0.001f;
    for (auto _ : state) {
        loop(run);
        benchmark::DoNotOptimize(f.out.data());
    }
    state.SetItemsProcessed(state.iterations() * frames);
}

void BM_RunReference(benchmark::State& state) { runLoop(state, mixRunReference); }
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

// Two minutes of a song through the output's block path, as music-bench times it.
void song(benchmark::State& state, Song* loaded)
{
    constexpr long Blocks = 120L * 44100 / 884;
    for (auto _ : state) {
        startOfflineRender(loaded, 44100);
        SongBlock block{};
        for (long b = 0; b < Blocks; ++b) renderNextBlock(&block);
        benchmark::DoNotOptimize(block.pcm[0]);
        stopSong(loaded);
    }
    state.counters["xRealTime"] = benchmark::Counter(double(state.iterations()) * Blocks * 884 / 44100.0,
                                                     benchmark::Counter::kIsRate);
    freeSong(loaded);
}

void BM_SongEmbedded(benchmark::State& state) { song(state, loadEmbeddedSong()); }
void BM_SongDense(benchmark::State& state) { song(state, loadSongStream(denseSongStream())); }

}  // namespace

BENCHMARK(BM_SongEmbedded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongDense)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunReference)->ArgsProduct({{103, 190, 290, 730}, {0, 1}});
BENCHMARK(BM_RunFast)->ArgsProduct({{103, 190, 290, 730}, {0, 1}});
BENCHMARK(BM_BlocksReference);
BENCHMARK(BM_BlocksFast);
