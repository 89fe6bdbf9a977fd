// The loader's SampleCallback, and the same render for patches from elsewhere.
#include "synth/synth_local.h"

#include <cstdlib>

using namespace synth;

// Both entry points decode a patch into a local SynthState, then share one path: render a float
// mix, convert at most its sample length to 16-bit points and free it. Points past that length are
// left untouched.
static bool renderInto(SynthState* state, int16_t* points, uint32_t count)
{
    float* mix = renderPatch(state);
    if (!mix) return false;
    convertMix(mix, points, count < state->patch.sampleLength ? count : state->patch.sampleLength);
    std::free(mix);
    return true;
}

void synthSampleCallback(void* buffer, int lengthBytes, int, int instrumentIndex, int)
{
    SynthState state;
    if (!readPatch(&state, instrumentIndex)) return;   // no patch: the buffer stays silent
    // Two bytes make one point, so 7 bytes hold 3; a negative length converts none.
    renderInto(&state, static_cast<int16_t*>(buffer), lengthBytes > 0 ? uint32_t(lengthBytes) / 2 : 0);
}

bool synthesizePatch(const uint8_t* bytes, int16_t* points, uint32_t count, const PatchFormat& format)
{
    SynthState state;
    decodePatch(&state, bytes, patchBytesAtMost(format), format);
    return renderInto(&state, points, count);
}
