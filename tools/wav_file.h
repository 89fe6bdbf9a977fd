// 16-bit PCM WAV files: through libsndfile where the build has it, else the
// plain RIFF writer beside it (the Windows build).
#pragma once

#include <cstdint>
#include <string>

struct WavWriter;
// Null when the file cannot be made.
WavWriter* openWavWriter(const std::string& path, int channels, int sampleRate);
// `count` frames of `channels` interleaved points each.
bool writeWavFrames(WavWriter* wav, const int16_t* frames, long count);
// Finishes and closes the file; false when it or any write failed.
bool closeWavWriter(WavWriter* wav);
