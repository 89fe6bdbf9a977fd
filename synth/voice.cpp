// One oscillator's chain for one point: envelope modulation of pitch and
// level, clip, fold, echo, chorus, gain and invert.
#include "synth/synth_local.h"

#include <cmath>

using namespace synth;

void synth::computeRenderFields(SynthState* state, int oscillator)
{
    const Oscillator& o = state->patch.oscillators[oscillator];
    const float length = float(state->patch.sampleLength);
    state->waveform = o.mode & ModeWaveform;
    state->invert = (o.mode & ModeInvert) != 0;
    state->echoOn = (o.mode & ModeEcho) != 0;
    state->chorusOn = (o.mode & ModeChorus) != 0;
    state->levelFactor = float(o.level) / 255.0f;
    state->gainFactor = float(o.gain) * 0.0078125f;
    state->baseRate = float(o.pitch);
    // With drive or fold 0 these equal gainFactor exactly, which turns their stage off.
    state->driveFactor = float(o.drive + 32) * state->gainFactor * 0.03125f;
    state->foldFactor = float(o.fold + 32) * state->gainFactor * 0.03125f;
    state->echoMixFactor = float(o.echoMix) / 255.0f;
    state->chorusMixFactor = float(o.chorusMix) / 255.0f;
    state->echoSamples = int32_t(float(o.echoDelay) / 255.0f * length);
    state->chorusSamples = int32_t(float(o.chorusDepth) / 255.0f * length);
    state->currentRate = state->baseRate;
    state->positionScale = 256.0f / length;
    for (int slot = 0; slot < SlotCount; ++slot) {
        const uint8_t route = o.routes[slot];
        // Routes 8 and above 9 name no envelope: treated as unrouted.
        state->routed[slot] = route < EnvelopeCount && state->patch.envelopes[route].present != 0;
    }
}

float synth::foldInto(float a, float limit)
{
    // Reflect step by step: each reflection rounds to single precision, and the
    // stored samples depend on those roundings; the shipped patches need one or two.
    for (int step = 0; step < 256; ++step) {
        if (a > limit)
            a = 2.0f * limit - a;
        else if (a < -limit)
            a = -2.0f * limit - a;
        else
            return a;
    }
    // Far outside the limit (a patch file's runaway saw or envelope), a
    // reflection can round back to its own input and never end: fold by the
    // period 4 x limit instead.
    const double period = 4.0 * double(limit);
    double r = std::fmod(double(a) + double(limit), period);
    if (r < 0) r += period;
    const float folded = float(r <= 2.0 * double(limit) ? r - double(limit) : 3.0 * double(limit) - r);
    return folded > limit ? limit : folded < -limit ? -limit : folded;
}

// `factor` times the slot's envelope value at `pos`; `factor` alone when the slot has none there.
static float modulation(SynthState* state, int slot, float pos, float factor)
{
    float e;
    if (state->routed[slot] && lookupEnvelope(state->tables[slot], pos, &e)) return factor * e;
    return factor;
}

float synth::evaluateSample(SynthState* state, const float* mixBuffer, uint32_t n, float x)
{
    const float pos = state->positionScale * float(n);
    const float gain = state->gainFactor;
    // Lookups run in slot order 0, 1, 2, 3, the last two only with their stage:
    // the shared cursor makes that order part of the sound.
    state->currentRate = modulation(state, SlotPitch, pos, state->baseRate);
    x = modulation(state, SlotLevel, pos, state->levelFactor) * x;
    const bool clip = state->driveFactor != gain;
    const bool fold = state->foldFactor != gain;
    if (clip) {
        const float c = modulation(state, SlotDrive, pos, state->driveFactor) * x;
        x = c > gain ? gain : c < -gain ? -gain : c;
    }
    if (fold) {
        const float c = modulation(state, SlotFold, pos, state->foldFactor) * x;
        if (c > gain)
            x = foldInto(2.0f * gain - c, gain);
        else if (c < -gain)
            x = foldInto(-2.0f * gain - c, gain);
        else
            x = c;
    }
    if (state->echoOn && n > uint32_t(state->echoSamples)) {
        // The mix already holds this oscillator's earlier output: the echo feeds back.
        x = mixBuffer[n - uint32_t(state->echoSamples)] * state->echoMixFactor + (1.0f - state->echoMixFactor) * x;
    }
    if (state->chorusOn && n > uint32_t(state->chorusSamples)) {
        const float argument = float(double(n) * 0.01);
        const float s = float(std::sin(double(argument)));
        const int32_t k = int32_t(s * float(state->chorusSamples));
        const uint32_t i = (n - uint32_t(k)) % state->patch.sampleLength;
        x = mixBuffer[i] * state->chorusMixFactor + (1.0f - state->chorusMixFactor) * x;
    }
    if (!clip && !fold) x = gain * x;
    if (state->invert) x = -x;
    return x;
}
