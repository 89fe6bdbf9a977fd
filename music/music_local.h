// music internals shared by the loader and the player.
#pragma once

#include "music/music.h"

#include <cstdint>

// ---- loader ---------------------------------------------------------------

// The in-memory song stream the four file callbacks serve.
struct MemoryFile {
    int size;
    int position;
    const uint8_t* data;
};

// The release steps: every sample, instrument and pattern of `song`, then the
// record itself. Safe on a partly built Song; does nothing for null.
void releaseSong(Song* song);

// The sequencer's per-tick operation, stored in every loaded Song.
void sequencerTick(Song* song);
