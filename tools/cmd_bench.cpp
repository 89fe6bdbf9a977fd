// selvatrix-tool bench [--size WxH]: the whole start-up offscreen, phase by
// phase in the order the show runs them, to the first title frame.
#include "app/app.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "texgen/texgen.h"
#include "tools/tool.h"

#include "platform/gl_entry.h"

#include <cstdio>
#include <type_traits>

// Times start-up by swapping functions in the show's table of shell calls. cmdBench keeps the
// plain offscreen calls in untimed, replaces eight entries of a second copy with wrappers, and
// passes that copy to loadShow. Each wrapper runs its plain call through timePhase, which adds the
// elapsed seconds to phaseSeconds, so untimed must be filled before a wrapper runs. The first
// paint is timed by hand afterwards, and the report walks the phases in enum order.
extern double toolStartSeconds;

namespace {
enum Phase {
    PhaseContext, PhaseStartPreparing, PhaseCredits, PhaseGlow, PhaseFinishPreparing, PhaseWorld, PhaseLoadSong,
    PhasePlaySong, PhaseFirstFrame, PhaseCount
};
// Indexed by Phase, so a new enumerator needs its name at the same position; a name left out at
// the end would be a null pointer given to printf.
const char* const phaseNames[PhaseCount] = {
    "GL context", "texture workers started", "credits pages", "glow texture", "waiting for the textures",
    "setupWorld", "loadSong", "playSong (audio pre-fill)", "first title frame"};
double phaseSeconds[PhaseCount];
ShellCalls untimed;   // the offscreen calls that the timed ones wrap

// The phase is a template argument, so the slot is fixed at compile time. A void result cannot be
// held in a variable, hence the two branches. The time is added, not assigned, so a call made
// twice counts in full.
template <Phase P, typename F, typename... A>
auto timePhase(F f, A... a)
{
    const double start = platformSeconds();
    if constexpr (std::is_void_v<decltype(f(a...))>) {
        f(a...);
        phaseSeconds[P] += platformSeconds() - start;
    } else {
        auto result = f(a...);
        phaseSeconds[P] += platformSeconds() - start;
        return result;
    }
}

bool timedWindow(int w, int h, const char* t, bool f) { return timePhase<PhaseContext>(untimed.createMainWindow, w, h, t, f); }
void timedStartPreparing() { timePhase<PhaseStartPreparing>(untimed.startPreparingWorld); }
void timedFinishPreparing() { timePhase<PhaseFinishPreparing>(untimed.finishPreparingWorld); }
void timedCredits(void (*beforeEachLine)()) { timePhase<PhaseCredits>(untimed.buildCreditsTextures, beforeEachLine); }
void timedGlow() { timePhase<PhaseGlow>(untimed.createGlowTexture); }
// Sampled right around setupWorld. A peak does not fall, so the difference is how far this phase
// raised it, and 0 if the phase stayed under an earlier peak.
long worldPeakBeforeKiB, worldPeakAfterKiB;
void timedWorld()
{
    worldPeakBeforeKiB = platformPeakResidentKiB();
    timePhase<PhaseWorld>(untimed.setupWorld);
    worldPeakAfterKiB = platformPeakResidentKiB();
}
Song* timedLoadSong() { return timePhase<PhaseLoadSong>(untimed.loadSong); }
bool timedPlaySong(Song* s) { return timePhase<PhasePlaySong>(untimed.playSong, s); }
}

int cmdBench(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--size"});
    int width = 1024, height = 768;
    sizeOption(args, &width, &height);
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("bench", args.error);

    screenWidth = width;
    screenHeight = height;
    windowed = true;
    untimed = offscreenShellCalls(true);
    // Starts as a full copy, so entries not replaced below still work and simply go unmeasured.
    // Static storage keeps the table valid after this function returns.
    static ShellCalls timed = untimed;
    timed.createMainWindow = timedWindow;
    timed.startPreparingWorld = timedStartPreparing;
    timed.finishPreparingWorld = timedFinishPreparing;
    timed.buildCreditsTextures = timedCredits;
    timed.createGlowTexture = timedGlow;
    timed.setupWorld = timedWorld;
    timed.loadSong = timedLoadSong;
    timed.playSong = timedPlaySong;

    // The window call is made here, through the timed table so that its phase is counted; if it
    // fails, loadShow is not run.
    if (!timed.createMainWindow(width, height, "", false) || !loadShow(timed)) {
        std::fprintf(stderr, "selvatrix-tool bench: %s\n", offscreenShowFailure());
        return 1;
    }
    const double start = platformSeconds();
    mainWindowProc(PlatformMessage{MessagePaint, 0});
    // Waits until GL has carried out the queued commands; without it the phase would measure
    // little more than handing them over.
    glFinish();
    phaseSeconds[PhaseFirstFrame] = platformSeconds() - start;
    // Taken from the process start mark instead of summing the rows, so it also includes time
    // spent outside the timed phases.
    const double total = platformSeconds() - toolStartSeconds;

    std::printf("start-up phases, %dx%d offscreen:\n", width, height);
    for (int p = 0; p < PhaseCount; ++p) {
        std::printf("  %-30s %8.1f ms\n", phaseNames[p], phaseSeconds[p] * 1000.0);
        if (p == PhaseFinishPreparing)
            std::printf("    %-28s %8.1f ms on %d threads\n", "texture CPU time", preloadGenerationSeconds() * 1000.0,
                        preloadThreadCount());
        // The indented rows are details of the phase just printed; they are not further phases to
        // add up.
        if (p == PhaseWorld) {
            const SceneLoadTimes world = sceneLoadTimes();
            std::printf("    %-28s %8.1f ms\n", "textures generated", world.textures * 1000.0);
            std::printf("    %-28s %8.1f ms\n", "meshes built", world.meshes * 1000.0);
            std::printf("    %-28s %8.1f ms\n", "GL uploads and lists", world.uploads * 1000.0);
            std::printf("    %-28s %8.1f MB\n", "peak memory growth", double(worldPeakAfterKiB - worldPeakBeforeKiB) / 1024.0);
        }
    }
    std::printf("  %-30s %8.1f ms\n", "process start to first frame", total * 1000.0);
    std::printf("  %-30s %8.1f MB\n", "peak resident memory", double(platformPeakResidentKiB()) / 1024.0);
    return 0;
}
