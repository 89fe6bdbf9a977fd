/*
 * Turns a TestSong description into the Song structure the sequencer plays, then steps it by hand.
 * buildSong fills zeroed blocks with the order table, patterns and instruments, and takes each
 * sample from buildTestSample. PlayingSong owns the result: its constructor starts an offline
 * render on it, ticks runs the sequencer without mixing, and its destructor hands the song to
 * freeSong.
 */
#include "song_builder.h"

#include <cstdlib>
#include <cstring>

TestSample constantSample(int frames, int16_t value)
{
    TestSample s;
    s.frames.assign(size_t(frames), value);
    return s;
}

Sample* buildTestSample(const TestSample& desc)
{
    Sample* s = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
    s->length = uint32_t(desc.frames.size());
    s->loopMode = desc.loopMode;
    s->loopStart = desc.loopMode == LoopNone ? 0 : desc.loopStart;
    // A loop length of 0 means the whole sample in the looping modes too, so such a loop must
    // start at 0 to keep its guard point right after the last frame.
    s->loopLength = desc.loopMode == LoopNone || desc.loopLength == 0 ? s->length : desc.loopLength;
    s->volume = desc.volume;
    s->finetune = desc.finetune;
    s->panning = desc.panning;
    s->relativeNote = desc.relativeNote;
    s->bits = 16;
    if (s->length) {
        // Exactly length + 8 frames, as the loader allocates: sanitizers see any read past them.
        s->data = static_cast<int16_t*>(std::calloc(s->length + 8, sizeof(int16_t)));
        std::memcpy(s->data, desc.frames.data(), s->length * sizeof(int16_t));
        // The guard frame repeats what plays next: for a loop of 10 frames from 100, frame 110
        // copies frame 100 going forward, or frame 109 in ping-pong.
        if (s->loopMode == LoopForward) s->data[s->loopStart + s->loopLength] = s->data[s->loopStart];
        if (s->loopMode == LoopPingPong) s->data[s->loopStart + s->loopLength] = s->data[s->loopStart + s->loopLength - 1];
    }
    return s;
}

Song* buildSong(const TestSong& desc)
{
    Song* song = static_cast<Song*>(std::calloc(1, sizeof(Song)));
    song->songLength = uint16_t(desc.orders.size());
    song->channelCount = uint16_t(desc.channels);
    song->flags = desc.flags;
    song->defaultSpeed = uint16_t(desc.speed);
    song->defaultBpm = uint16_t(desc.bpm);
    song->defaultGlobalVolume = 64;
    song->tickRoutine = sequencerTick;
    int used = 0;
    for (size_t i = 0; i < desc.orders.size(); ++i) {
        song->orders[i] = desc.orders[i];
        // The highest order entry decides, not the number of entries: orders {0, 3} need 4
        // patterns.
        if (desc.orders[i] + 1 > used) used = desc.orders[i] + 1;
    }
    song->usedPatterns = used;
    song->patternSlots = used > desc.patterns ? used : desc.patterns;
    song->patterns = static_cast<Pattern*>(std::calloc(size_t(song->patternSlots), sizeof(Pattern)));
    for (int p = 0; p < song->patternSlots; ++p) {
        song->patterns[p].rows = 64;
        song->patterns[p].cells = static_cast<PatternCell*>(std::calloc(size_t(64 * desc.channels), sizeof(PatternCell)));
    }
    // Cells lie row by row: with 2 channels, row 3 of channel 1 is cell 7. Nothing is
    // range-checked here, so pattern, row and channel must fit the sizes above.
    for (const TestCell& c : desc.cells) song->patterns[c.pattern].cells[c.row * desc.channels + c.channel] = c.cell;

    song->instrumentCount = uint16_t(desc.instruments.size());
    song->instruments = static_cast<Instrument*>(std::calloc(desc.instruments.size() + 1, sizeof(Instrument)));
    for (size_t i = 0; i < desc.instruments.size(); ++i) {
        const TestInstrument& ti = desc.instruments[i];
        Instrument& instrument = song->instruments[i];
        instrument.sampleCount = int(ti.samples.size());
        // All 16 entries get a valid pointer; the unused ones share emptySample, which is not
        // allocated here.
        for (int j = 0; j < 16; ++j)
            instrument.samples[j] = j < instrument.sampleCount ? buildTestSample(ti.samples[size_t(j)]) : &emptySample;
        for (size_t n = 0; n < ti.sampleMap.size() && n < 96; ++n) instrument.sampleMap[n] = ti.sampleMap[n];
        instrument.fadeout = ti.fadeout;
    }
    return song;
}

void freeTestSample(Sample* sample)
{
    if (!sample) return;
    std::free(sample->data);
    std::free(sample);
}

PlayingSong::PlayingSong(const TestSong& desc, int sampleRate) : song(buildSong(desc))
{
    startOfflineRender(song, sampleRate);
}

PlayingSong::~PlayingSong()
{
    freeSong(song);
}

void PlayingSong::ticks(int count)
{
    for (int i = 0; i < count; ++i) sequencerTick(song);
}

void resetPlayer(int sampleRate)
{
    // The song is gone on return; only the player's global state remains.
    TestSong empty;
    empty.channels = 0;
    PlayingSong playing(empty, sampleRate);
}

uint64_t stepFor(int64_t frequency, int sampleRate)
{
    // Whole part and remainder are shifted separately: 66150 Hz at 44100 gives 1 and 22050, hence
    // 0x180000000.
    return (uint64_t(frequency / sampleRate) << 32) | (uint64_t(frequency % sampleRate) << 32) / uint64_t(sampleRate);
}
