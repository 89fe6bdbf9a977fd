// The release steps of a Song, and the shared empty records.
#include "music/music_local.h"

#include <cstdlib>

using namespace music;

Sample emptySample;
Instrument emptyInstrument;

void music::releaseSong(Song* song)
{
    if (!song) return;
    if (song->instruments) {
        for (int i = 0; i < song->instrumentCount; ++i) {
            Instrument& instrument = song->instruments[i];
            for (int j = 0; j < instrument.sampleCount && j < SongMaxSamples; ++j) {
                Sample* sample = instrument.samples[j];
                if (!sample || sample == &emptySample) continue;   // the shared record is never freed
                std::free(sample->data);
                std::free(sample);
            }
        }
        std::free(song->instruments);
    }
    if (song->patterns) {
        for (int p = 0; p < song->patternSlots; ++p) std::free(song->patterns[p].cells);
        std::free(song->patterns);
    }
    std::free(song);
}
