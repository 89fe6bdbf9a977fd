// synth internals: the decoded patch, the voice's working state, and the
// steps of a render.
#pragma once

#include "synth/synth.h"

#include <cstdint>

constexpr int OscillatorCount = 8;
constexpr int EnvelopeCount = 8;
constexpr int SlotCount = 8;        // modulation slots per oscillator
constexpr uint8_t NoRoute = 9;      // a slot no envelope modulates

// Oscillator::mode bits
constexpr uint8_t ModeWaveform = 0x07;
constexpr uint8_t ModeInvert = 0x08;
constexpr uint8_t ModeEcho = 0x10;
constexpr uint8_t ModeChorus = 0x20;

enum Waveform : uint8_t { WaveSine = 0, WaveSaw = 1, WaveTriangle = 2, WaveNoise = 3 };
enum Slot { SlotPitch = 0, SlotLevel = 1, SlotDrive = 2, SlotFold = 3 };

// The decoded patch is a plain record with one entry per oscillator and
// envelope, rather than per-field accessors over a current-oscillator index.
struct Oscillator {
    uint8_t active;        // 0: off
    uint8_t level;         // input level / 255
    uint8_t mode;          // waveform bits 0-2, ModeInvert, ModeEcho, ModeChorus
    uint8_t gain;          // output gain / 128
    uint8_t drive;         // clip drive, 0 off
    uint8_t fold;          // fold drive, 0 off
    uint8_t echoDelay;     // fraction / 255 of the sample length
    uint8_t echoMix;       // / 255
    uint8_t chorusDepth;   // fraction / 255 of the sample length
    uint8_t chorusMix;     // / 255
    uint16_t pitch;        // rate; the seed for noise
    uint8_t routes[SlotCount];   // envelope per slot, NoRoute for none
};

struct Envelope {
    uint8_t present;
    // times in 1/256 of the sample length, levels 0..255
    uint8_t delay, attack, hold, decay, sustainTime, sustainLevel, release, peak, base;
};

struct SynthPatch {
    Oscillator oscillators[OscillatorCount];
    uint8_t channelsHint;     // kept, never used
    uint32_t sampleLength;    // points rendered
    Envelope envelopes[EnvelopeCount];
};

struct Breakpoint {
    uint8_t t;   // 1/256 of the sample length
    uint8_t v;   // 255 - level
    float A;     // segment from here: value = A - pos x B
    float B;
};
struct BreakpointTable {
    Breakpoint points[8];
};

struct SynthState {
    SynthPatch patch;
    // Render fields, recomputed for each oscillator.
    uint8_t waveform;
    bool invert, echoOn, chorusOn;
    float levelFactor, gainFactor, baseRate, driveFactor, foldFactor;
    float echoMixFactor, chorusMixFactor;
    int32_t echoSamples, chorusSamples;
    float currentRate;                 // pitch after modulation, for the current point
    float positionScale;               // 256 / sampleLength: point index to envelope position
    bool routed[SlotCount];            // route set and its envelope present
    BreakpointTable tables[SlotCount];
    float sinePhase;                   // carried from one sine oscillator to the next
};

// A byte cursor over one patch; it keeps no end bound.
struct PatchReader {
    const uint8_t* start;
    uint32_t position;
};
void patchReaderReset(PatchReader* reader, const uint8_t* bytes);
void patchReaderRead(PatchReader* reader, void* destination, uint32_t size, uint32_t count);

void resetPatch(SynthState* state);
// resetPatch, then decodes `bytes`; returns the bytes the patch occupies.
uint32_t decodePatch(SynthState* state, const uint8_t* bytes);
// Decodes patchTable[instrument]; false when that instrument has no patch.
bool readPatch(SynthState* state, int instrument);

// The segment every envelope search starts at: one for the whole program,
// shared by all slots, oscillators and instruments (deliberate: the show's
// samples depend on its carry-over).
extern int32_t segmentCursor;

void computeRenderFields(SynthState* state, int oscillator);
void buildBreakpoints(SynthState* state, int oscillator, int slot);
// The envelope's value at `pos`, or false when no segment from the cursor on holds it.
bool lookupEnvelope(const BreakpointTable& table, float pos, float* value);
float foldInto(float a, float limit);
float evaluateSample(SynthState* state, const float* mixBuffer, uint32_t n, float x);
// A new zero-based mix of patch.sampleLength floats (the caller frees it), or null without memory.
float* renderPatch(SynthState* state);
// mix x 32267 truncated, for the first `count` points.
void convertMix(const float* mixBuffer, int16_t* points, uint32_t count);
