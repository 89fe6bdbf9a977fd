// Placeholder until the module loader lands: an empty song with nothing to play.
#include "music/music_local.h"

#include <cstdlib>

// One shared record, recognised by its address in releaseSong; it has static storage, so it must
// not reach free.
Sample emptySample;
Instrument emptyInstrument;

void setFileCallbacks(FileOpen, FileClose, FileRead, FileSeek) {}

Song* loadSong(SampleCallback sampleCallback)
{
    // Zero-filled, so counts start at 0 and array pointers at null, a state releaseSong accepts;
    // null if allocation fails.
    Song* song = static_cast<Song*>(std::calloc(1, sizeof(Song)));
    if (song) song->sampleCallback = sampleCallback;
    return song;
}

void* memoryFileOpen() { return nullptr; }
void memoryFileClose(void*) {}
int memoryFileRead(void*, int, void*) { return 0; }
int memoryFileSeek(void*, int, uint8_t) { return 0; }

// The release steps, as the loader will perform them.
void releaseSong(Song* song)
{
    if (!song) return;
    // Testing the array in the condition means a nonzero count with a null array indexes nothing.
    for (int i = 0; song->instruments && i < song->instrumentCount; ++i) {
        Instrument& instrument = song->instruments[i];
        for (int j = 0; j < instrument.sampleCount; ++j) {
            if (!instrument.samples[j] || instrument.samples[j] == &emptySample) continue;
            std::free(instrument.samples[j]->data);
            std::free(instrument.samples[j]);
        }
    }
    // Goes after the loop, which reaches the samples through this array; free ignores null.
    std::free(song->instruments);
    for (int p = 0; song->patterns && p < song->patternSlots; ++p) std::free(song->patterns[p].cells);
    std::free(song->patterns);
    std::free(song);
}
