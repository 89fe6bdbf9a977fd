#include "tools/sample_file.h"
#include "tools/tool.h"
#include "tools/wav_file.h"

#include <cstdio>

bool isSamplePath(const std::string& path) { return hasSuffix(path, ".wav") || hasSuffix(path, ".raw"); }

static bool writeRaw(const std::string& path, const int16_t* points, uint32_t count)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = true;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const uint16_t v = uint16_t(points[i]);
        const uint8_t bytes[2] = {uint8_t(v), uint8_t(v >> 8)};
        ok = std::fwrite(bytes, 1, 2, file) == 2;
    }
    return std::fclose(file) == 0 && ok;
}

static bool writeWav(const std::string& path, const int16_t* points, uint32_t count)
{
    WavWriter* wav = openWavWriter(path, 1, 44100);
    if (!wav) return false;
    const bool written = writeWavFrames(wav, points, long(count));
    return closeWavWriter(wav) && written;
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
