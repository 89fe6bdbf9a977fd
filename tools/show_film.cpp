// The show as a film: the song rendered offline as the device would play it,
// and for each film frame the show's frame at the clock of the audio block
// heard then. `video` draws every film frame; `frame` replays them up to its
// clock, because the title advances per drawn frame and cameras and lights
// hold what earlier frames left.
#include "app/app.h"
#include "music/music.h"
#include "platform/gl_entry.h"
#include "platform/platform.h"
#include "tools/tool.h"
#include "tools/wav_file.h"

#include <cmath>

namespace {
constexpr int SampleRate = 44100;
constexpr int BlockFrames = 884;
}

bool renderShowAudio(long blocks, std::vector<int>* clocks, const std::string& wavPath)
{
    Song* song = loadEmbeddedSong();
    if (!song || !startOfflineRender(song, SampleRate)) {
        if (song) freeSong(song);
        return false;
    }
    WavWriter* sound = wavPath.empty() ? nullptr : openWavWriter(wavPath, 2, SampleRate);
    bool ok = wavPath.empty() || sound != nullptr;
    SongBlock block{};
    for (long b = 0; ok && b < blocks; ++b) {
        ok = renderNextBlock(&block) && (!sound || writeWavFrames(sound, block.pcm, block.frames));
        clocks->push_back(block.timeMs);
    }
    stopSong(song);
    freeSong(song);
    if (sound && !closeWavWriter(sound)) ok = false;
    return ok;
}

long filmBlocks()
{
    // The show lasts until the clock passes its end; a little audio more than that.
    return long(std::ceil(125.0 * SampleRate / BlockFrames));
}

long filmFrameClock(const std::vector<int>& clocks, long frame, int fps)
{
    // The block the listener hears at this moment, and the clock it carries.
    const double heardSeconds = double(frame) / double(fps);
    const size_t block = size_t(heardSeconds * SampleRate / double(BlockFrames));
    return block < clocks.size() ? clocks[block] : -1;
}

bool renderFilmedShowFrame(uint32_t songMs, std::vector<uint8_t>* rgb)
{
    std::vector<int> clocks;
    if (!renderShowAudio(filmBlocks(), &clocks, "")) return false;
    // The film's frames before the first whose clock reaches songMs, drawn
    // into an empty scissor box: every GL and show state as the film leaves
    // it, without the cost of filling pixels nobody reads. A frame past the
    // show's end would end it, so the replay stops before one.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    for (long f = 0;; ++f) {
        const long clock = filmFrameClock(clocks, f, FilmFps);
        if (clock < 0 || clock >= long(songMs) || clock > long(ShowEndMs)) break;
        setOffscreenSongMs(uint32_t(clock));
        mainWindowProc(PlatformMessage{MessagePaint, 0});
        if (f % FilmFps == FilmFps - 1) glFinish();   // or the driver queues every frame
    }
    glDisable(GL_SCISSOR_TEST);
    renderShowFrame(songMs, rgb);
    return true;
}
