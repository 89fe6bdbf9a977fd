// WAV files written directly: the canonical 44-byte header of 16-bit PCM,
// its two sizes filled in when the file is closed, then the points as
// little-endian words.
#include "tools/wav_file.h"

#include <cstdio>

struct WavWriter {
    std::FILE* file;
    int channels;
    int sampleRate;
    uint64_t dataBytes;
    bool ok;
};

static void put16(uint8_t* at, uint32_t v)
{
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

static void put32(uint8_t* at, uint32_t v)
{
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}

static bool writeHeader(WavWriter* wav)
{
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    const uint32_t data = uint32_t(wav->dataBytes);
    put32(header + 4, 36 + data);
    put32(header + 16, 16);   // the format chunk's size
    put16(header + 20, 1);    // PCM
    put16(header + 22, uint32_t(wav->channels));
    put32(header + 24, uint32_t(wav->sampleRate));
    put32(header + 28, uint32_t(wav->sampleRate * wav->channels * 2));
    put16(header + 32, uint32_t(wav->channels * 2));
    put16(header + 34, 16);
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    put32(header + 40, data);
    return std::fseek(wav->file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, wav->file) == sizeof header;
}

WavWriter* openWavWriter(const std::string& path, int channels, int sampleRate)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return nullptr;
    auto* wav = new WavWriter{file, channels, sampleRate, 0, true};
    wav->ok = writeHeader(wav);   // sizes 0 until the file is closed
    return wav;
}

bool writeWavFrames(WavWriter* wav, const int16_t* frames, long count)
{
    const size_t points = size_t(count) * size_t(wav->channels);
    uint8_t chunk[4096];
    for (size_t done = 0; wav->ok && done < points;) {
        size_t n = 0;
        for (; n < sizeof chunk / 2 && done < points; ++n, ++done) put16(chunk + 2 * n, uint16_t(frames[done]));
        wav->ok = std::fwrite(chunk, 2, n, wav->file) == n;
    }
    wav->dataBytes += points * 2;
    // A RIFF file's sizes are 32 bits: nothing longer can be written.
    if (wav->dataBytes > 0xFFFFFFFFull - 36) wav->ok = false;
    return wav->ok;
}

bool closeWavWriter(WavWriter* wav)
{
    bool ok = wav->ok && writeHeader(wav);
    if (std::fclose(wav->file) != 0) ok = false;
    delete wav;
    return ok;
}
