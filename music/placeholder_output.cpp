// Placeholder until the player lands: silence, and a song clock that is the
// milliseconds since playSong, so the show runs its timeline.
#include "music/music_local.h"
#include "platform/platform.h"

static const Song* playingSong;
static uint32_t playStartMs;

bool openOutput(int) { return true; }
void closeOutput() {}

bool playSong(Song* song)
{
    if (!song) return false;
    playingSong = song;
    playStartMs = platformMilliseconds();
    return true;
}

bool stopSong(Song* song)
{
    if (!song) return false;
    playingSong = nullptr;
    return true;
}

void freeSong(Song* song)
{
    stopSong(song);
    releaseSong(song);
}

// Placeholder until the sequencer lands: a tick that changes nothing.
void sequencerTick(Song*) {}

int getSongTime(const Song* song)
{
    if (!song || song != playingSong) return 0;
    return int(platformMilliseconds() - playStartMs);
}

int getSongOrder(const Song*) { return 0; }
int getSongRow(const Song*) { return 0; }
