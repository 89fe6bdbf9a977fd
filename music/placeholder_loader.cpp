// Placeholder until the module loader lands: an empty song with nothing to play.
#include "music/music.h"

#include <cstdlib>

Sample emptySample;
Instrument emptyInstrument;

void setFileCallbacks(FileOpen, FileClose, FileRead, FileSeek) {}

Song* loadSong(SampleCallback sampleCallback)
{
    Song* song = static_cast<Song*>(std::calloc(1, sizeof(Song)));
    if (song) song->sampleCallback = sampleCallback;
    return song;
}

void* memoryFileOpen() { return nullptr; }
void memoryFileClose(void*) {}
int memoryFileRead(void*, int, void*) { return 0; }
int memoryFileSeek(void*, int, uint8_t) { return 0; }
