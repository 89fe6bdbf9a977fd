// Scene engine benchmarks on the machine's GL (llvmpipe here), offscreen at
// 1024 x 768: setupWorld, and the frame of each scene slot with geometry sent
// in immediate mode (the reference), from display lists compiled at load, and
// from the vertex buffers filled at load (what the show uses). Compare side by
// side in one run, interleaved:
//   taskset -c 0,1 build/bench/scene_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
//   build/bench/scene_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
#include "platform/gl_entry.h"
#include "platform/platform.h"
#include "scene/scene_local.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace scene;

namespace {
constexpr int Width = 1024, Height = 768;
// Section lengths of the four slots in the show.
const uint32_t sectionMs[SceneSlots] = {17000, 19000, 15000, 16000};
double coldSetupSeconds, coldTextureSeconds;

bool worldReady()
{
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    if (!platformCreateOffscreenContext(Width, Height) || !platformGlHasExtension("GL_ARB_multitexture")) return false;
    ext::glActiveTextureARB = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(platformGlProcAddress("glActiveTextureARB"));
    ext::glMultiTexCoord2fARB =
        reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(platformGlProcAddress("glMultiTexCoord2fARB"));
    const double start = platformSeconds();
    setupWorld();
    glFinish();
    coldSetupSeconds = platformSeconds() - start;
    coldTextureSeconds = sceneLoadTimes().textures;
    glClearColor(0, 0, 0, 1);
    ready = 1;
    return true;
}

// setupWorld with the texture cache warm (textures excluded); the first,
// cold run (textures included) is reported beside it.
void BM_SetupWorld(benchmark::State& state)
{
    if (!worldReady()) {
        state.SkipWithError("no offscreen GL with multitexture");
        return;
    }
    SceneLoadTimes sum{};
    for (auto _ : state) {
        releaseWorld();
        setupWorld();
        glFinish();
        const SceneLoadTimes t = sceneLoadTimes();
        sum.textures += t.textures;
        sum.meshes += t.meshes;
        sum.uploads += t.uploads;
    }
    const double n = double(state.iterations());
    state.counters["cold_ms"] = coldSetupSeconds * 1000.0;
    state.counters["cold_textures_ms"] = coldTextureSeconds * 1000.0;
    state.counters["meshes_ms"] = sum.meshes * 1000.0 / n;
    state.counters["uploads_ms"] = sum.uploads * 1000.0 / n;
}
BENCHMARK(BM_SetupWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame as the show draws it: clear, the scene, finished. The time
// within the section steps by 250 ms each frame, so every view is covered.
void BM_SceneFrame(benchmark::State& state)
{
    if (!worldReady()) {
        state.SkipWithError("no offscreen GL with multitexture");
        return;
    }
    compileGeometryLists();   // the lists beside the buffers setupWorld filled (once; kept after)
    const int slot = int(state.range(0));
    const SceneSubmission submission = SceneSubmission(state.range(1));
    setSceneSubmission(submission);
    uint32_t t = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(slot, t, Width, Height);
        glFinish();
        t = (t + 250) % sectionMs[slot];
    }
    setSceneSubmission(SubmitBuffers);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["indices"] = sceneSummary(slot).indexCount;
    state.SetLabel(submission == SubmitImmediate       ? "immediate (reference)"
                   : submission == SubmitCompiledLists ? "compiled lists"
                                                       : "vertex buffers (show)");
}
BENCHMARK(BM_SceneFrame)
    ->ArgsProduct({{0, 1, 2, 3}, {SubmitImmediate, SubmitCompiledLists, SubmitBuffers}})
    ->ArgNames({"slot", "submission"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
}
