// loadSong over any byte string, through the in-memory file. The first byte
// chooses whether sample data come from a callback or from the stream.
#include "music/music.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Writes the first and the last byte the contract allows: enough for the
// sanitizer to see a buffer shorter than lengthBytes, without writing megabytes.
static void fuzzCallback(void* buffer, int lengthBytes, int, int instrument, int sample)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (lengthBytes <= 0) return;
    bytes[0] = uint8_t(instrument + 1);
    bytes[lengthBytes - 1] = uint8_t(sample + 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20)) return 0;
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    setMemoryFileSource(data + 1, int(size - 1));
    Song* song = loadSong((data[0] & 1) ? fuzzCallback : nullptr);
    if (song) {
        // Touch what the player reads, so a bad pointer or length shows here:
        // every cell, and each sample's first frame, loop frames and last slack frame.
        int sum = 0;
        for (int p = 0; p < song->patternSlots; ++p)
            if (song->patterns[p].cells)
                for (int c = 0; c < song->patterns[p].rows * song->channelCount; ++c)
                    sum += song->patterns[p].cells[c].note;
        for (int i = 0; i < song->instrumentCount; ++i)
            for (const Sample* s : song->instruments[i].samples) {
                if (!s->data) continue;
                sum += s->data[0] + s->data[s->loopStart] + s->data[s->loopStart + s->loopLength] +
                       s->data[s->length + 7];
            }
        __asm__ volatile("" : : "r"(sum));   // keep the reads
        freeSong(song);
    }
    setMemoryFileSource(nullptr, 0);
    return 0;
}
