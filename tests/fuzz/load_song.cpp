// loadSong over any byte string, through the in-memory file. The first byte
// chooses whether sample data come from a callback or from the stream.
#include "music/music.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Writes exactly what the contract allows: lengthBytes of a recognisable ramp.
static void fuzzCallback(void* buffer, int lengthBytes, int, int instrument, int sample)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < lengthBytes; ++i) bytes[i] = uint8_t(i + instrument + sample);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20)) return 0;
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    setMemoryFileSource(data + 1, int(size - 1));
    Song* song = loadSong((data[0] & 1) ? fuzzCallback : nullptr);
    if (song) {
        // Touch everything the player reads, so a bad pointer or length shows here.
        volatile int sum = 0;
        for (int p = 0; p < song->patternSlots; ++p)
            if (song->patterns[p].cells)
                for (int c = 0; c < song->patterns[p].rows * song->channelCount; ++c)
                    sum += song->patterns[p].cells[c].note;
        for (int i = 0; i < song->instrumentCount; ++i)
            for (const Sample* s : song->instruments[i].samples)
                for (uint32_t f = 0; s->data && f < s->length + 8; ++f) sum += s->data[f];
        freeSong(song);
    }
    setMemoryFileSource(nullptr, 0);
    return 0;
}
