// synth: instrument patches and the voice that renders each instrument's
// sample when the song loads. Single-precision arithmetic throughout.
//
// A patch is a byte string of up to 8 oscillators (sine, falling saw,
// triangle, noise) with a clip, fold, echo and chorus chain, and up to 8
// piecewise-linear envelopes that modulate pitch, level, drive and fold over
// the sample's length. Samples come out as 16-bit points scaled by 32267.
#pragma once

#include "synth/patch_format.h"

#include <cstdint>

// The loader's SampleCallback: renders instrument `instrumentIndex`'s patch
// as 16-bit points into `buffer`; instruments without a patch stay silent.
void synthSampleCallback(void* buffer, int lengthBytes, int bitsPerSample, int instrumentIndex, int sampleIndex);

// ---- patches from elsewhere (tools, benchmarks) ----------------------------

struct PatchInfo {
    uint32_t bytesUsed;      // bytes the patch's own fields announce
    uint32_t sampleLength;   // points it renders
};
// Decodes a patch without rendering it; `bytes` must have
// patchBytesAtMost(format) readable (MaxPatchBytes for the show's format).
PatchInfo inspectPatch(const uint8_t* bytes, const PatchFormat& format = patchFormat);
// Renders a patch (as many bytes readable) into `count` points, at most its
// sample length, converted as the sample callback converts them. False when
// memory runs out.
bool synthesizePatch(const uint8_t* bytes, int16_t* points, uint32_t count, const PatchFormat& format = patchFormat);

// Puts the shared envelope cursor back at its program-start value, so a
// render outside the show starts as the show's first one does.
void resetSegmentCursor();
