// Envelopes as breakpoint tables of 8 points and 7 linear segments, looked
// up from the one program-wide segment cursor.
#include "synth/synth_local.h"

using namespace synth;

int32_t synth::segmentCursor = 0;

void resetSegmentCursor() { segmentCursor = 0; }

void synth::buildBreakpoints(SynthState* state, int oscillator, int slot)
{
    const Oscillator& o = state->patch.oscillators[oscillator];
    const Envelope& e = state->patch.envelopes[o.routes[slot]];
    BreakpointTable& table = state->tables[slot];
    const int peakLevel = e.peak + e.base < 255 ? e.peak + e.base : 255;
    // Times are 8-bit: a sum above 255 wraps rather than clamps, as the patch format defines.
    uint8_t t[8];
    t[0] = 0;
    t[1] = uint8_t(e.delay);
    t[2] = uint8_t(t[1] + e.attack);
    t[3] = uint8_t(t[2] + e.hold);
    t[4] = uint8_t(t[3] + e.decay);
    t[5] = uint8_t(t[4] + e.sustainTime);
    t[6] = uint8_t(t[5] + e.release);
    t[7] = 255;
    const int level[8] = {e.base, e.base, peakLevel, peakLevel, e.sustainLevel, e.sustainLevel, e.base, e.base};
    for (int k = 0; k < 8; ++k) {
        table.points[k].t = t[k];
        table.points[k].v = uint8_t(255 - level[k]);
        table.points[k].A = 0;
        table.points[k].B = 0;
    }
    for (int k = 0; k < 7; ++k) {
        Breakpoint& p = table.points[k];
        const int dv = int(table.points[k + 1].v) - int(p.v);
        const int dt = int(table.points[k + 1].t) - int(p.t);
        // A segment with dt <= 0 is never selected; leave it at zero rather than divide by it.
        if (dt <= 0) continue;
        p.B = float(dv) / float(dt) * 0.00390625f;
        // B enters A already divided by 256: deliberate, the show's levels depend on it.
        p.A = (256.0f - (float(p.v) - float(p.t) * p.B)) * 0.00390625f;
    }
}

bool synth::lookupEnvelope(const BreakpointTable& table, float pos, float* value)
{
    const int ipos = int(pos);
    for (int k = segmentCursor; k < 7; ++k) {
        if (int(table.points[k].t) < ipos && ipos <= int(table.points[k + 1].t)) {
            segmentCursor = k;
            *value = table.points[k].A - pos * table.points[k].B;
            return true;
        }
    }
    segmentCursor = 0;
    return false;
}
