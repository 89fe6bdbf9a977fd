// synth: instrument patches and the voice that renders each instrument's
// sample when the song loads. Single-precision arithmetic throughout.
#pragma once

#include <cstdint>

// The loader's SampleCallback: renders instrument `instrumentIndex`'s patch
// as 16-bit points into `buffer`; instruments without a patch stay silent.
void synthSampleCallback(void* buffer, int lengthBytes, int bitsPerSample, int instrumentIndex, int sampleIndex);
