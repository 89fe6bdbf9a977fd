// Colour ramps: the default ramp and the colour at a position.
#include "texgen/texgen_local.h"

using namespace texgen;

ColourRamp texgen::defaultRamp()
{
    ColourRamp ramp{};
    for (int i = 0; i < RampStops; ++i) ramp.positions[i] = uint16_t(i * RampSegment);
    ramp.colours[1] = 0x00FFFFFF;
    ramp.count = 2;
    ramp.current = 0;
    return ramp;
}

uint32_t texgen::rampColour(const ColourRamp& ramp, float t)
{
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const int last = ramp.count - 1;
    const float span = float(last * RampSegment);   // D, in single
    const int pos = int(double(last) * t * RampSegment);

    // The first pair that brackets pos wins, so out-of-order positions are
    // deliberate: the content has one ramp whose third stop lies above its fourth.
    int segment = -1;
    for (int i = 0; i < last; ++i) {
        if (ramp.positions[i] <= pos && pos < ramp.positions[i + 1]) {
            segment = i;
            break;
        }
    }
    if (segment < 0) return ramp.colours[last] & 0x00FFFFFF;

    const float start = float(ramp.positions[segment] / double(span));
    const double width = (ramp.positions[segment + 1] - ramp.positions[segment]) / double(span);
    const float frac = float((t - double(start)) / width);
    const uint32_t from = ramp.colours[segment];
    const uint32_t to = ramp.colours[segment + 1];
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((from >> shift) & 0xFF);
        const int b = int((to >> shift) & 0xFF);
        const int value = int(a + (b - a) * double(frac));
        result |= uint32_t(value & 0xFF) << shift;
    }
    return result;
}
