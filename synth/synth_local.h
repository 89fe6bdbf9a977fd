// synth internals: the voice's working state and the steps of a render. The
// decoded patch and its stored layout are in synth/patch_format.h.
#pragma once

#include "synth/synth.h"

#include <cstdint>

namespace synth {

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

// The default patch: every kept row at its fallback, and the first record
// of each gated kind on, so that the default patch is one sine over
// envelope 0.
void resetPatch(SynthState* state, const PatchFormat& format = patchFormat);
// resetPatch, then decodes the first `size` bytes of `bytes` in `format`;
// returns the bytes the patch occupies. Rows past `size` keep their defaults.
uint32_t decodePatch(SynthState* state, const uint8_t* bytes, uint32_t size, const PatchFormat& format = patchFormat);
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

}  // namespace synth
