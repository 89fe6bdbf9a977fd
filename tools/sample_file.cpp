#include "tools/sample_file.h"
#include "tools/tool.h"

#include <sndfile.h>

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
    SF_INFO info = {};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t written = sf_write_short(file, points, sf_count_t(count));
    return sf_close(file) == 0 && written == sf_count_t(count);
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
