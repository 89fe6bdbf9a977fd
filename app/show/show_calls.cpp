// The shell's calls as the show makes them: the real subsystems and platform.
#include "app/app.h"
#include "app/app_local.h"
#include "app/show/show_local.h"
#include "music/music.h"
#include "overlay/overlay.h"
#include "platform/platform.h"
#include "scene/scene.h"
#include "synth/synth.h"

using namespace app;

// Fills the table through which runProgram, loadShow and the message handling reach the rest of
// the program. Most entries are plain functions with matching signatures. Window creation and
// sound output go through wrappers that report why they failed, and two lambdas supply arguments
// the table's signatures leave out: the memory file callbacks and the synthesizer's sample
// callback.
const ShellCalls& showCalls()
{
    // Static because the shell keeps this table's address in running after the call returns. The
    // lambdas capture nothing, which lets them convert to plain function pointers.
    static const ShellCalls calls = {
        .runSetupDialog = runSetupDialog,
        .createMainWindow = createMainWindowSayingWhy,
        .getMessage = platformGetMessage,
        .postQuitMessage = platformPostQuitMessage,
        .swapBuffers = platformSwapBuffers,
        .restoreDisplayMode = platformRestoreDisplayMode,
        .deleteContext = platformDeleteContext,
        .loadMultitextureEntryPoints = loadMultitextureEntryPoints,
        .startPreparingWorld = startPreparingWorld,
        .finishPreparingWorld = finishPreparingWorld,
        .buildCreditsTextures = buildCreditsTextures,
        .createGlowTexture = createGlowTexture,
        .setupWorld = setupWorld,
        .setFileCallbacks = [] { setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek); },
        .openOutput = openOutputSayingWhy,
        .loadSong = [] { return loadSong(synthSampleCallback); },
        .playSong = playSong,
        .getSongTime = getSongTime,
        .freeSong = freeSong,
        .closeOutput = closeOutput,
        .clearFrame = clearFrame,
        .drawLoadingIndicator = drawLoadingIndicator,
        .drawTitleSequence = drawTitleSequence,
        .drawScene = drawScene,
        .drawCredits = drawCredits,
    };
    return calls;
}
