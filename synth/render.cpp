// Rendering a decoded patch: every active oscillator's waveform through its
// chain, summed into one clamped float mix.
#include "synth/synth_local.h"

#include <cmath>
#include <cstdlib>

using namespace synth;

static void addClamped(float* mixBuffer, uint32_t n, float y)
{
    float sum = mixBuffer[n] + y;
    mixBuffer[n] = sum > 1.0f ? 1.0f : sum < -1.0f ? -1.0f : sum;
}

static void renderSine(SynthState* state, float* mix, uint32_t length)
{
    // A little below 2 pi, as the show's constant was; a rate p gives p / 2 periods.
    const float increment = float(6.283184 / double(length) * 0.5);
    for (uint32_t n = 0; n < length; ++n) {
        const float x = float(std::sin(double(state->sinePhase)));
        addClamped(mix, n, evaluateSample(state, mix, n, x));
        state->sinePhase += state->currentRate * increment;
    }
}

static void renderSaw(SynthState* state, float* mix, uint32_t length)
{
    float s = 0.0f;
    for (uint32_t n = 0; n < length; ++n) {
        addClamped(mix, n, evaluateSample(state, mix, n, s));
        s -= float(double(state->currentRate) * 0.00001);
        if (s <= -1.0f) s = 1.0f;
    }
}

static void renderTriangle(SynthState* state, float* mix, uint32_t length)
{
    float s = 0.0f;
    float step = 0.00002f;
    for (uint32_t n = 0; n < length; ++n) {
        addClamped(mix, n, evaluateSample(state, mix, n, s));
        s -= state->currentRate * step;
        if (s <= -1.0f) step = -step;
        if (s >= 1.0f) step = -step;
    }
}

static void renderNoise(SynthState* state, float* mix, uint32_t length)
{
    // The runtime's linear congruential rand, seeded by the pitch: the same noise on every run.
    uint32_t seed = uint32_t(int32_t(state->baseRate));
    for (uint32_t n = 0; n < length; ++n) {
        seed = seed * 214013u + 2531011u;
        const int w = int((seed >> 16) & 0x7FFF) % 256;
        addClamped(mix, n, evaluateSample(state, mix, n, float(w - 128) * 0.0078125f));
    }
}

float* synth::renderPatch(SynthState* state)
{
    const uint32_t length = state->patch.sampleLength;
    float* mix = static_cast<float*>(std::calloc(length ? length : 1, sizeof(float)));
    if (!mix) return nullptr;
    state->sinePhase = 0.0f;
    for (int o = 0; o < OscillatorCount; ++o) {
        if (state->patch.oscillators[o].active == 0) continue;
        computeRenderFields(state, o);
        for (int slot = 0; slot < SlotCount; ++slot)
            if (state->routed[slot]) buildBreakpoints(state, o, slot);
        switch (state->waveform) {
        case WaveSine: renderSine(state, mix, length); break;
        case WaveSaw: renderSaw(state, mix, length); break;
        case WaveTriangle: renderTriangle(state, mix, length); break;
        case WaveNoise: renderNoise(state, mix, length); break;
        default: break;   // waveforms 4 to 7 are silent
        }
    }
    return mix;
}

void synth::convertMix(const float* mixBuffer, int16_t* points, uint32_t count)
{
    // 32267, not 32767: the show's samples peak there.
    for (uint32_t i = 0; i < count; ++i) points[i] = int16_t(int32_t(mixBuffer[i] * 32267.0f));
}
