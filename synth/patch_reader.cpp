// The patch byte format: tag, oscillators, channel hint, sample length,
// envelopes, read strictly in that order, little-endian.
#include "content/content.h"
#include "synth/synth_local.h"

#include <cstring>

void patchReaderReset(PatchReader* reader, const uint8_t* bytes)
{
    reader->start = bytes;
    reader->position = 0;
}

void patchReaderRead(PatchReader* reader, void* destination, uint32_t size, uint32_t count)
{
    std::memcpy(destination, reader->start + reader->position, size_t(size) * count);
    reader->position += size * count;
}

static uint8_t readU8(PatchReader* reader)
{
    uint8_t value;
    patchReaderRead(reader, &value, 1, 1);
    return value;
}

static uint32_t readLittleEndian(PatchReader* reader, uint32_t size)
{
    uint8_t bytes[4] = {};
    patchReaderRead(reader, bytes, 1, size);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void resetPatch(SynthState* state)
{
    SynthPatch& patch = state->patch;
    for (Oscillator& o : patch.oscillators) {
        o = Oscillator{};
        o.level = 255;
        o.gain = 128;
        o.pitch = 10;
        std::memset(o.routes, NoRoute, sizeof o.routes);
    }
    for (Envelope& e : patch.envelopes) {
        e = Envelope{};
        e.decay = 255;
        e.peak = 255;
    }
    patch.channelsHint = 2;
    patch.sampleLength = 44100;
    patch.oscillators[0].active = 1;
    patch.envelopes[0].present = 1;
}

uint32_t decodePatch(SynthState* state, const uint8_t* bytes)
{
    PatchReader reader;
    patchReaderReset(&reader, bytes);
    resetPatch(state);
    SynthPatch& patch = state->patch;
    if (readU8(&reader) != 1) return reader.position;
    for (Oscillator& o : patch.oscillators) {
        o.active = readU8(&reader);
        if (o.active == 0) continue;
        o.level = readU8(&reader);
        o.mode = readU8(&reader);
        o.gain = readU8(&reader);
        o.drive = readU8(&reader);
        o.fold = readU8(&reader);
        if (o.mode & ModeEcho) {
            o.echoDelay = readU8(&reader);
            o.echoMix = readU8(&reader);
        }
        if (o.mode & ModeChorus) {
            o.chorusDepth = readU8(&reader);
            o.chorusMix = readU8(&reader);
        }
        o.pitch = uint16_t(readLittleEndian(&reader, 2));
        patchReaderRead(&reader, o.routes, 1, SlotCount);
    }
    patch.channelsHint = readU8(&reader);
    patch.sampleLength = readLittleEndian(&reader, 4);
    for (Envelope& e : patch.envelopes) {
        e.present = readU8(&reader);
        if (e.present == 0) continue;
        uint8_t fields[9];
        patchReaderRead(&reader, fields, 1, 9);
        e.delay = fields[0];
        e.attack = fields[1];
        e.hold = fields[2];
        e.decay = fields[3];
        e.sustainTime = fields[4];
        e.sustainLevel = fields[5];
        e.release = fields[6];
        e.peak = fields[7];
        e.base = fields[8];
    }
    return reader.position;
}

bool readPatch(SynthState* state, int instrument)
{
    if (instrument < 0 || instrument >= PatchTableSize || !patchTable[instrument]) return false;
    decodePatch(state, patchTable[instrument]);
    return true;
}

PatchInfo inspectPatch(const uint8_t* bytes)
{
    SynthState state;
    const uint32_t used = decodePatch(&state, bytes);
    return PatchInfo{used, state.patch.sampleLength};
}
