// Loading songs for the tool and rendering them offline through the
// player's own block path into WAV or raw PCM, with the song clock per block.
#include "music/music.h"
#include "synth/synth.h"
#include "tools/tool.h"
#include "tools/wav_file.h"

#include <cstdio>
#include <cstring>


Song* loadEmbeddedSong()
{
    // As the show's one load: the synthesizer's shared cursor from its start.
    resetSegmentCursor();
    setMemoryFileSource(nullptr, 0);
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    return loadSong(synthSampleCallback);
}

Song* loadSongStream(const std::vector<uint8_t>& stream)
{
    static const uint8_t nothing = 0;   // an empty stream, not the embedded one
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    setMemoryFileSource(stream.empty() ? &nothing : stream.data(), int(stream.size()));
    Song* song = loadSong(nullptr);
    setMemoryFileSource(nullptr, 0);   // later loads read the embedded song again
    return song;
}

bool readFileBytes(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

int renderSongFile(const char* command, Song* song, long blocks, const std::string& output,
                   const std::string& clockPath)
{
    const int rate = 44100;
    if (!startOfflineRender(song, rate)) {
        std::fprintf(stderr, "selvatrix-tool %s: the song cannot be played\n", command);
        return 1;
    }
    const bool wav = hasSuffix(output, ".wav");
    WavWriter* sound = nullptr;
    FILE* raw = nullptr;
    if (wav) {
        sound = openWavWriter(output, 2, rate);
    } else {
        raw = std::fopen(output.c_str(), "wb");
    }
    // Binary: the lines end in \n on every system.
    FILE* clock = clockPath.empty() ? nullptr : std::fopen(clockPath.c_str(), "wb");
    bool ok = (wav ? sound != nullptr : raw != nullptr) && (clockPath.empty() || clock);
    SongBlock block{};
    for (long b = 0; ok && b < blocks; ++b) {
        ok = renderNextBlock(&block);
        if (!ok) break;
        if (wav)
            ok = writeWavFrames(sound, block.pcm, block.frames);
        else
            ok = std::fwrite(block.pcm, 4, size_t(block.frames), raw) == size_t(block.frames);
        if (clock) ok = ok && std::fprintf(clock, "%ld,%d,%d,%d\n", b, block.timeMs, block.order, block.row) > 0;
    }
    stopSong(song);
    if (sound && !closeWavWriter(sound)) ok = false;
    if (raw && std::fclose(raw) != 0) ok = false;
    if (clock && std::fclose(clock) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "selvatrix-tool %s: cannot write %s%s%s\n", command, output.c_str(),
                     clockPath.empty() ? "" : " or ", clockPath.c_str());
        return 1;
    }
    return 0;
}
