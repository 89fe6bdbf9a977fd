// Loading songs for the tool and rendering them offline through the
// player's own block path into WAV or raw PCM, with the song clock per block.
#include "music/music.h"
#include "synth/synth.h"
#include "tools/tool.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>

namespace {

// The tool's file callbacks: a stream held in memory, with the in-memory
// file's rules (reads and seeks stop at the end).
struct StreamFile {
    const std::vector<uint8_t>* bytes;
    int position;
};
const std::vector<uint8_t>* openedStream;

void* streamOpen()
{
    return new StreamFile{openedStream, 0};
}

void streamClose(void* handle)
{
    delete static_cast<StreamFile*>(handle);
}

int streamRead(void* buffer, int length, void* handle)
{
    StreamFile* file = static_cast<StreamFile*>(handle);
    const int size = int(file->bytes->size());
    if (length < 0) return 0;
    if (file->position + length >= size) length = size - file->position;
    if (length <= 0) return 0;
    std::memcpy(buffer, file->bytes->data() + file->position, size_t(length));
    file->position += length;
    return length;
}

int streamSeek(void* handle, int offset, uint8_t origin)
{
    StreamFile* file = static_cast<StreamFile*>(handle);
    const long size = long(file->bytes->size());
    long position = file->position;
    if (origin == 0) position = offset;
    else if (origin == 1) position += offset;
    else if (origin == 2) position = size + offset;
    file->position = int(position < 0 ? 0 : position > size ? size : position);
    return file->position;
}

}  // namespace

Song* loadEmbeddedSong()
{
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    return loadSong(synthSampleCallback);
}

Song* loadSongStream(const std::vector<uint8_t>& stream)
{
    openedStream = &stream;
    setFileCallbacks(streamOpen, streamClose, streamRead, streamSeek);
    Song* song = loadSong(nullptr);
    // Later loads go back to the embedded song.
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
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
    SNDFILE* sound = nullptr;
    FILE* raw = nullptr;
    if (wav) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        sound = sf_open(output.c_str(), SFM_WRITE, &info);
    } else {
        raw = std::fopen(output.c_str(), "wb");
    }
    FILE* clock = clockPath.empty() ? nullptr : std::fopen(clockPath.c_str(), "w");
    bool ok = (wav ? sound != nullptr : raw != nullptr) && (clockPath.empty() || clock);
    SongBlock block{};
    for (long b = 0; ok && b < blocks; ++b) {
        ok = renderNextBlock(&block);
        if (!ok) break;
        if (wav)
            ok = sf_writef_short(sound, block.pcm, block.frames) == block.frames;
        else
            ok = std::fwrite(block.pcm, 4, size_t(block.frames), raw) == size_t(block.frames);
        if (clock) ok = ok && std::fprintf(clock, "%ld,%d,%d,%d\n", b, block.timeMs, block.order, block.row) > 0;
    }
    stopSong(song);
    if (sound && sf_close(sound) != 0) ok = false;
    if (raw && std::fclose(raw) != 0) ok = false;
    if (clock && std::fclose(clock) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "selvatrix-tool %s: cannot write %s%s%s\n", command, output.c_str(),
                     clockPath.empty() ? "" : " or ", clockPath.c_str());
        return 1;
    }
    return 0;
}
