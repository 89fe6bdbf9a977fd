// The sequencer: one tick at a time, row ticks read the pattern cells, the
// other ticks run the slides and the arpeggio; the effect table says what
// each supported effect does. Everything else in a cell is read and ignored.
#include "music/music_local.h"

using namespace music;

Channel music::channels[MaxChannels];

namespace {

const PatternCell emptyCell{};

// The cell of the current row for channel c; an empty cell where the song
// has no such pattern or row, so a short or empty song plays silence.
const PatternCell& currentCell(const Song* song, int c)
{
    if (song->orderPos < 0 || song->orderPos >= 256) return emptyCell;
    const int p = song->orders[song->orderPos];
    if (!song->patterns || p >= song->patternSlots) return emptyCell;
    const Pattern& pattern = song->patterns[p];
    if (!pattern.cells || song->row < 0 || song->row >= pattern.rows) return emptyCell;
    return pattern.cells[song->row * song->channelCount + c];
}

int playedChannels(const Song* song)
{
    return song->channelCount < MaxChannels ? song->channelCount : MaxChannels;
}

struct Lookup {
    const Instrument* instrument;
    const Sample* sample;
};

Lookup lookUp(const Song* song, const Channel& channel)
{
    if (channel.instrument >= song->instrumentCount || !song->instruments) return {&emptyInstrument, &emptySample};
    const Instrument* instrument = &song->instruments[channel.instrument];
    // Notes above the map's would index past it; they find nothing.
    if (channel.noteIndex >= SongMapNotes) return {instrument, &emptySample};
    const uint8_t m = instrument->sampleMap[channel.noteIndex];
    return {instrument, m < SongMaxSamples && instrument->samples[m] ? instrument->samples[m] : &emptySample};
}

// ---- the effect table -------------------------------------------------------

using RowEffect = void (*)(Song* song, Channel& channel, uint8_t parameter);
using TickEffect = void (*)(const Song* song, Channel& channel, uint8_t parameter);

void setPanning(Song*, Channel& channel, uint8_t parameter)
{
    channel.pan = parameter;
    channel.updates.pan = true;
}

void setSpeedOrBpm(Song* song, Channel&, uint8_t parameter)
{
    // The new tickFrames already applies to this tick: fillBlock reads it after the tick.
    if (parameter < 32)
        song->speed = parameter;
    else
        setBpm(song, parameter);
}

void arpeggio(const Song* song, Channel& channel, uint8_t parameter)
{
    if (parameter == 0) return;
    if (song->flags & SongFlagLinear) {
        const int phase = song->tick % 3;
        if (phase == 1) channel.pitchOffset = (parameter >> 4) * PeriodsPerSemitone;
        if (phase == 2) channel.pitchOffset = (parameter & 15) * PeriodsPerSemitone;
    }
    channel.updates.frequency = true;
}

struct EffectEntry {
    RowEffect row;       // on the row tick, after the volume column and key-off
    TickEffect tick;     // on ticks 1 .. speed - 1
    bool portamento;     // the cell's note and instrument keep the channel's pitch and sample
    bool keyOff;
};

// Indexed by the effect byte; the zero entries are the effects the player ignores.
constexpr EffectEntry effectEntry(int effect)
{
    switch (effect) {
    case 0x00: return {nullptr, arpeggio, false, false};
    case 0x03:
    case 0x05: return {nullptr, nullptr, true, false};
    case 0x08: return {setPanning, nullptr, false, false};
    case 0x0F: return {setSpeedOrBpm, nullptr, false, false};
    case 0x14: return {nullptr, nullptr, false, true};
    default: return {nullptr, nullptr, false, false};
    }
}

struct EffectTable {
    EffectEntry entries[256];
};

constexpr EffectTable makeEffectTable()
{
    EffectTable table{};
    for (int e = 0; e < 256; ++e) table.entries[e] = effectEntry(e);
    return table;
}

constexpr EffectTable effects = makeEffectTable();

void resetChannelInstrument(Channel& channel, const Sample* sample)
{
    channel.volume = sample->volume;
    channel.pan = sample->panning;
    channel.keyOffGain = 64;
    channel.fade = 65536;
    channel.keyOff = false;
    channel.updates.volume = true;
    channel.updates.pan = true;
}

void fadeAfterKeyOff(Channel& channel, const Instrument* instrument)
{
    channel.fade -= instrument->fadeout;
    if (channel.fade < 0) channel.fade = 0;
    channel.updates.volume = true;
}

}  // namespace

void music::setBpm(Song* song, int bpm)
{
    song->bpm = bpm;
    // Single precision from h on; the rounding of each step is part of the tick length.
    const float h = float(2 * bpm) / 5.0f;
    const float perTick = 1000.0f / h * float(output.sampleRate) / 1000.0f;
    // A tick lasts at least one frame, or fillBlock would find no frames to
    // render; a tempo of 0 (infinitely long ticks) gets a very long one.
    if (!(perTick >= 1.0f))
        song->tickFrames = 1;
    else if (perTick >= 1.0e9f)
        song->tickFrames = 1000000000;
    else
        song->tickFrames = int(perTick);
}

// The volume column's slides, on its row and on the ticks after it.
static void volumeDown(Channel& channel, int x)
{
    channel.volume = channel.volume - x < 0 ? 0 : channel.volume - x;
    channel.updates.volume = true;
}

static void volumeUp(Channel& channel, int x)
{
    channel.volume = channel.volume + x > 64 ? 64 : channel.volume + x;
    channel.updates.volume = true;
}

static void panLeft(Channel& channel, int x)
{
    channel.pan -= x;
    channel.updates.pan = true;
}

static void panRight(Channel& channel, int x)
{
    channel.pan += x;
    channel.updates.pan = true;
}

void music::applyVolumeColumnRow(Channel& channel, uint8_t v)
{
    const int x = v & 15;
    switch (v >> 4) {
    case 0x1: case 0x2: case 0x3: case 0x4: case 0x5:
        if (v <= 0x50) {
            channel.volume = v - 16;
            channel.updates.volume = true;
        }
        break;
    case 0x6: case 0x8:
        volumeDown(channel, x);
        break;
    case 0x7: case 0x9:
        volumeUp(channel, x);
        break;
    case 0xC:
        channel.pan = x * 16;
        channel.updates.pan = true;
        break;
    case 0xD:
        panLeft(channel, x);
        break;
    case 0xE:
        panRight(channel, x);
        break;
    case 0xF:
        // Tone portamento without a slide: the note takes its pitch on the sounding voice.
        channel.updates.trigger = false;
        break;
    default:  // 0x, Ax, Bx: nothing audible
        break;
    }
}

void music::processRow(Song* song)
{
    song->nextOrder = -1;
    song->nextRow = -1;
    const int count = playedChannels(song);
    for (int c = 0; c < count; ++c) {
        Channel& channel = channels[c];
        const PatternCell& cell = currentCell(song, c);
        const EffectEntry& effect = effects.entries[cell.effect];
        const bool hasNote = cell.note != 0 && cell.note != NoteKeyOff;

        if (cell.instrument != 0 && !effect.portamento) channel.instrument = uint8_t(cell.instrument - 1);
        if (hasNote && !effect.portamento) channel.noteIndex = uint8_t(cell.note - 1);
        const Lookup found = lookUp(song, channel);

        channel.updates = ChannelUpdates{};
        if (hasNote) {
            channel.realNote = uint8_t(cell.note + found.sample->relativeNote - 1);
            if (song->flags & SongFlagLinear)
                channel.targetPeriod = PeriodTop - PeriodsPerSemitone * channel.realNote - found.sample->finetune / 2;
            if (!effect.portamento) channel.period = channel.targetPeriod;
            channel.updates.trigger = true;
        }
        channel.pitchOffset = 0;
        channel.updates.frequency = true;
        channel.updates.volume = true;

        // The instrument reset comes before the key-off, so a key-off with an instrument stays silent.
        if (cell.instrument != 0) resetChannelInstrument(channel, found.sample);
        if (cell.volume != 0) applyVolumeColumnRow(channel, cell.volume);
        if (cell.note == NoteKeyOff || effect.keyOff) channel.keyOff = true;
        if (channel.keyOff) {
            channel.keyOffGain = 0;
            fadeAfterKeyOff(channel, found.instrument);
        }
        if (effect.row) effect.row(song, channel, cell.parameter);
        updateVoice(song, c, found.sample);
    }
}

void music::processTick(Song* song)
{
    const int count = playedChannels(song);
    for (int c = 0; c < count; ++c) {
        Channel& channel = channels[c];
        const PatternCell& cell = currentCell(song, c);
        const Lookup found = lookUp(song, channel);
        channel.pitchOffset = 0;
        channel.updates = ChannelUpdates{};
        if (channel.keyOff) fadeAfterKeyOff(channel, found.instrument);

        const int x = cell.volume & 15;
        switch (cell.volume >> 4) {
        case 0x6:
            volumeDown(channel, x);
            break;
        case 0x7:
            volumeUp(channel, x);
            break;
        case 0xD:
            panLeft(channel, x);
            break;
        case 0xE:
            panRight(channel, x);
            break;
        default:
            break;
        }

        const EffectEntry& effect = effects.entries[cell.effect];
        if (effect.tick) effect.tick(song, channel, cell.parameter);
        updateVoice(song, c, found.sample);
    }
}

void music::sequencerTick(Song* song)
{
    if (song->tick == 0) {
        if (song->nextOrder >= 0) song->orderPos = song->nextOrder;
        if (song->nextRow >= 0) song->row = song->nextRow;
        processRow(song);
        song->nextRow = song->row + 1;
        const int p = song->orderPos < 256 ? song->orders[song->orderPos] : 0;
        const int rows = song->patterns && p < song->patternSlots ? song->patterns[p].rows : 64;
        if (song->nextRow >= rows) {
            // No jumps or breaks: the order table runs through and starts again at entry 0.
            song->nextOrder = song->orderPos + 1 >= song->songLength ? 0 : song->orderPos + 1;
            song->nextRow = 0;
        }
    } else {
        processTick(song);
    }
    song->tick += 1;
    if (song->tick >= song->speed) song->tick = 0;   // a speed of 0 behaves like 1
}
