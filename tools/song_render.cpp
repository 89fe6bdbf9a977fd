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

bool endsSong(const Song* song, const SongBlock& previous, const SongBlock& block)
{
    const int last = song->songLength - 1;
    if (previous.order != last) return false;
    // Back to an earlier entry; with a single entry, back to an earlier row of it.
    return block.order < previous.order || (last == 0 && block.row < previous.row);
}

int renderSongFile(const char* command, Song* song, long blocks, const std::string& output,
                   const std::string& clockPath)
{
    const int rate = 44100;
    // Both outputs are made before anything is rendered, and neither is left half written.
    OutputFile soundFile, clockFile;
    std::string reason;
    if (!openOutputFile(output, &soundFile, &reason)) return cannotWrite(command, output, reason);
    if (!clockPath.empty() && !openOutputFile(clockPath, &clockFile, &reason)) {
        std::string ignored;
        closeOutputFile(&soundFile, false, &ignored);
        return cannotWrite(command, clockPath, reason);
    }
    if (!startOfflineRender(song, rate)) {
        closeOutputFile(&soundFile, false, &reason);
        if (!clockPath.empty()) closeOutputFile(&clockFile, false, &reason);
        std::fprintf(stderr, "selvatrix-tool %s: the song cannot be played\n", command);
        return 1;
    }
    const bool wav = hasSuffix(output, ".wav");
    WavWriter* sound = nullptr;
    FILE* raw = nullptr;
    if (wav) {
        sound = openWavWriter(soundFile.temporary, 2, rate);
    } else {
        raw = std::fopen(soundFile.temporary.c_str(), "wb");
    }
    // Binary: the lines end in \n on every system.
    FILE* clock = clockPath.empty() ? nullptr : std::fopen(clockFile.temporary.c_str(), "wb");
    bool soundOk = wav ? sound != nullptr : raw != nullptr;
    bool clockOk = clockPath.empty() || clock;
    const bool toTheEnd = blocks <= 0;
    const long limit = toTheEnd ? MaxSongFileBlocks : blocks;
    SongBlock block{}, previous{};
    for (long b = 0; soundOk && clockOk && b < limit; ++b) {
        soundOk = renderNextBlock(&block);
        if (!soundOk) break;
        if (wav)
            soundOk = writeWavFrames(sound, block.pcm, block.frames);
        else
            soundOk = std::fwrite(block.pcm, 4, size_t(block.frames), raw) == size_t(block.frames);
        if (clock) clockOk = std::fprintf(clock, "%ld,%d,%d,%d\n", b, block.timeMs, block.order, block.row) > 0;
        if (toTheEnd && b > 0 && endsSong(song, previous, block)) break;
        previous = block;
    }
    stopSong(song);
    if (sound && !closeWavWriter(sound)) soundOk = false;
    if (raw && std::fclose(raw) != 0) soundOk = false;
    if (clock && std::fclose(clock) != 0) clockOk = false;
    // Into place only when both are whole; otherwise both temporaries go.
    const bool whole = soundOk && clockOk;
    std::string soundReason, clockReason;
    const bool soundPlaced = closeOutputFile(&soundFile, whole, &soundReason);
    const bool clockPlaced = clockPath.empty() || closeOutputFile(&clockFile, whole, &clockReason);
    if (!soundOk || (whole && !soundPlaced)) return cannotWrite(command, output, soundReason);
    if (!clockOk || !clockPlaced) return cannotWrite(command, clockPath, clockReason);
    return 0;
}
