#include "song_builder.h"

#include <cstdlib>
#include <cstring>

TestSample constantSample(int frames, int16_t value)
{
    TestSample s;
    s.frames.assign(size_t(frames), value);
    return s;
}

Sample* buildTestSample(const TestSample& spec)
{
    Sample* s = static_cast<Sample*>(std::calloc(1, sizeof(Sample)));
    s->length = uint32_t(spec.frames.size());
    s->loopMode = spec.loopMode;
    s->loopStart = spec.loopMode == LoopNone ? 0 : spec.loopStart;
    s->loopLength = spec.loopMode == LoopNone || spec.loopLength == 0 ? s->length : spec.loopLength;
    s->volume = spec.volume;
    s->finetune = spec.finetune;
    s->panning = spec.panning;
    s->relativeNote = spec.relativeNote;
    s->bits = 16;
    if (s->length) {
        // Exactly length + 8 frames, as the loader allocates: sanitizers see any read past them.
        s->data = static_cast<int16_t*>(std::calloc(s->length + 8, sizeof(int16_t)));
        std::memcpy(s->data, spec.frames.data(), s->length * sizeof(int16_t));
        if (s->loopMode == LoopForward) s->data[s->loopStart + s->loopLength] = s->data[s->loopStart];
        if (s->loopMode == LoopPingPong) s->data[s->loopStart + s->loopLength] = s->data[s->loopStart + s->loopLength - 1];
    }
    return s;
}

Song* buildSong(const TestSong& spec)
{
    Song* song = static_cast<Song*>(std::calloc(1, sizeof(Song)));
    song->songLength = uint16_t(spec.orders.size());
    song->channelCount = uint16_t(spec.channels);
    song->flags = spec.flags;
    song->defaultSpeed = uint16_t(spec.speed);
    song->defaultBpm = uint16_t(spec.bpm);
    song->defaultGlobalVolume = 64;
    song->tickRoutine = sequencerTick;
    int used = 0;
    for (size_t i = 0; i < spec.orders.size(); ++i) {
        song->orders[i] = spec.orders[i];
        if (spec.orders[i] + 1 > used) used = spec.orders[i] + 1;
    }
    song->usedPatterns = used;
    song->patternSlots = used > spec.patterns ? used : spec.patterns;
    song->patterns = static_cast<Pattern*>(std::calloc(size_t(song->patternSlots), sizeof(Pattern)));
    for (int p = 0; p < song->patternSlots; ++p) {
        song->patterns[p].rows = 64;
        song->patterns[p].cells = static_cast<PatternCell*>(std::calloc(size_t(64 * spec.channels), sizeof(PatternCell)));
    }
    for (const TestCell& c : spec.cells) song->patterns[c.pattern].cells[c.row * spec.channels + c.channel] = c.cell;

    song->instrumentCount = uint16_t(spec.instruments.size());
    song->instruments = static_cast<Instrument*>(std::calloc(spec.instruments.size() + 1, sizeof(Instrument)));
    for (size_t i = 0; i < spec.instruments.size(); ++i) {
        const TestInstrument& ti = spec.instruments[i];
        Instrument& instrument = song->instruments[i];
        instrument.sampleCount = int(ti.samples.size());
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

PlayingSong::PlayingSong(const TestSong& spec, int sampleRate) : song(buildSong(spec))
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
    TestSong empty;
    empty.channels = 0;
    PlayingSong playing(empty, sampleRate);
}

uint64_t stepFor(int64_t frequency, int sampleRate)
{
    return (uint64_t(frequency / sampleRate) << 32) | (uint64_t(frequency % sampleRate) << 32) / uint64_t(sampleRate);
}
