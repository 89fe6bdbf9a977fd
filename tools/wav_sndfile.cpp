// WAV files through libsndfile.
#include "tools/wav_file.h"

#include <sndfile.h>

// Writes 16-bit WAV files by handing frames to libsndfile. The ok flag carries a failed write
// forward from writeWavFrames to closeWavWriter, whose result therefore covers the whole file.
struct WavWriter {
    SNDFILE* file;
    bool ok;
};

WavWriter* openWavWriter(const std::string& path, int channels, int sampleRate)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    return file ? new WavWriter{file, true} : nullptr;
}

bool writeWavFrames(WavWriter* wav, const int16_t* frames, long count)
{
    wav->ok = wav->ok && sf_writef_short(wav->file, frames, sf_count_t(count)) == sf_count_t(count);
    return wav->ok;
}

bool closeWavWriter(WavWriter* wav)
{
    // sf_close stands first so that the file is closed even when an earlier write failed.
    const bool ok = sf_close(wav->file) == 0 && wav->ok;
    delete wav;
    return ok;
}
