// The player over any song the loader accepts: the sequencer and the mixer
// render a few blocks offline. The input is as for load_song: the first byte
// chooses a sample callback (odd) or sample data in the stream (even).
#include "music/music.h"

#include <cstddef>
#include <cstdint>

// Loud, varied points, so every voice the song starts reads its sample.
static void fuzzCallback(void* buffer, int lengthBytes, int bits, int instrument, int sample)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < lengthBytes; ++i) bytes[i] = uint8_t(i * 37 + instrument * 11 + sample * 5 + bits);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 16)) return 0;
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    setMemoryFileSource(data + 1, int(size - 1));
    Song* song = loadSong((data[0] & 1) ? fuzzCallback : nullptr);
    setMemoryFileSource(nullptr, 0);
    if (!song) return 0;
    if (startOfflineRender(song, 44100)) {
        SongBlock block{};
        int sum = 0;
        for (int b = 0; b < 24 && renderNextBlock(&block); ++b) sum += block.pcm[0] + block.timeMs;
        __asm__ volatile("" : : "r"(sum));
    }
    freeSong(song);
    return 0;
}
