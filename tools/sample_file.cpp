/*
 * Writes 16-bit points to a path whose suffix picks the format. writeSamplePoints refuses other
 * suffixes before touching the disk, then calls writeWav or writeRaw and turns a failure of either
 * into one message. The WAV goes through a temporary output file, while the raw bytes are built in
 * memory and written in one call.
 */
#include "tools/sample_file.h"
#include "tools/tool.h"
#include "tools/wav_file.h"

#include <cstdio>
#include <vector>

bool isSamplePath(const std::string& path) { return hasSuffix(path, ".wav") || hasSuffix(path, ".raw"); }

static bool writeRaw(const std::string& path, const int16_t* points, uint32_t count)
{
    std::vector<uint8_t> bytes(size_t(count) * 2);
    for (uint32_t i = 0; i < count; ++i) {   // little-endian whatever the host
        const uint16_t v = uint16_t(points[i]);
        bytes[2 * i] = uint8_t(v);
        bytes[2 * i + 1] = uint8_t(v >> 8);
    }
    return writeFileBytes(path, bytes.data(), bytes.size());
}

static bool writeWav(const std::string& path, const int16_t* points, uint32_t count)
{
    OutputFile output;
    std::string reason;
    if (!openOutputFile(path, &output, &reason)) return false;
    WavWriter* wav = openWavWriter(output.temporary, 1, 44100);
    bool written = wav && writeWavFrames(wav, points, long(count));
    // Closed even after a failed write, and before closeOutputFile deals with the temporary; a
    // failed close fails the whole file.
    if (wav && !closeWavWriter(wav)) written = false;
    return closeOutputFile(&output, written, &reason);
}

bool writeSamplePoints(const std::string& path, const int16_t* points, uint32_t count, std::string* error)
{
    if (!isSamplePath(path)) {
        *error = "the output must end in .wav or .raw";
        return false;
    }
    if (hasSuffix(path, ".wav") ? writeWav(path, points, count) : writeRaw(path, points, count)) return true;
    *error = "cannot write " + path;
    return false;
}
