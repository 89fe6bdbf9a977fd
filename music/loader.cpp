// The module loader: reads the reduced stream through the file callbacks
// and builds a Song, asking the SampleCallback for every sample's waveform.
#include "music/music_local.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace music;

static FileOpen fileOpen;
static FileClose fileClose;
static FileRead fileRead;
static FileSeek fileSeek;

void setFileCallbacks(FileOpen open, FileClose close, FileRead read, FileSeek seek)
{
    fileOpen = open;
    fileClose = close;
    fileRead = read;
    fileSeek = seek;
}

namespace {

// The stream as the loader sees it: a short read or a seek outside it ends the load.
struct Stream {
    void* handle;
    int consumed;   // bytes read since the last mark
};

bool readBytes(Stream& stream, void* buffer, int length)
{
    if (length == 0) return true;
    stream.consumed += length;
    return fileRead(buffer, length, stream.handle) == length;
}

bool skipBytes(Stream& stream, int count)
{
    return fileSeek(stream.handle, count, 1) == 0;
}

uint16_t u16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// zero-filled; never null for a count of 0, so null always means no memory
void* allocate(size_t count, size_t size) { return std::calloc(count ? count : 1, size); }

// One XM-coded cell: a packed cell names the fields that follow; otherwise
// its first byte is the note and four bytes follow. `read(buffer, length)`
// supplies the bytes and is false when they run out.
template <typename Read>
bool decodeCell(Read read, PatternCell* cell)
{
    uint8_t first;
    if (!read(&first, 1)) return false;
    uint8_t fields[5] = {};
    if (first & SongCellPacked) {
        uint8_t present[5];
        int count = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (first & (1 << bit)) ++count;
        if (!read(present, count)) return false;
        int next = 0;
        for (int bit = 0; bit < 5; ++bit)
            if (first & (1 << bit)) fields[bit] = present[next++];
    } else {
        fields[0] = first;
        if (!read(fields + 1, 4)) return false;
    }
    if (fields[0] == SongKeyOff) fields[0] = NoteKeyOff;
    // Notes above the key-off would index past the sample map.
    if (fields[0] > SongKeyOff && fields[0] != NoteKeyOff) return false;
    if (fields[1] > SongMaxInstruments) fields[1] = 0;
    *cell = PatternCell{fields[0], fields[1], fields[2], fields[3], fields[4]};
    return true;
}

// Channel-major cells turned row-major by 64 passes over the pattern's
// bytes, each keeping the cells of one row. The first pass reads cell by
// cell and so finds the pattern's length; every later pass seeks back and
// reads those bytes in one call. Bytes equal to the first pass's decode to
// the same cells, so only different ones are decoded again.
bool readPattern(Stream& stream, Pattern* pattern, int channels)
{
    const int cellCount = channels * SongRows;
    pattern->rows = SongRows;
    pattern->cells = static_cast<PatternCell*>(allocate(size_t(cellCount), sizeof(PatternCell)));
    PatternCell* decoded = static_cast<PatternCell*>(allocate(size_t(cellCount), sizeof(PatternCell)));
    std::vector<uint8_t> first, bytes;
    bool ok = pattern->cells && decoded;
    stream.consumed = 0;
    const auto fromStream = [&](void* buffer, int length) {
        if (!readBytes(stream, buffer, length)) return false;
        first.insert(first.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
        return true;
    };
    for (int k = 0; k < cellCount && ok; ++k) ok = decodeCell(fromStream, &decoded[k]);
    int next = 0;   // the next free cell, across all passes
    for (int k = 0; k < cellCount && ok; k += SongRows) pattern->cells[next++] = decoded[k];
    const int length = stream.consumed;
    bytes.resize(size_t(length));
    for (int row = 1; row < SongRows && ok; ++row) {
        ok = skipBytes(stream, -stream.consumed);
        stream.consumed = 0;
        ok = ok && readBytes(stream, bytes.data(), length);
        if (ok && bytes != first) {
            int position = 0;
            const auto fromMemory = [&](void* buffer, int count) {
                if (count > length - position) return false;
                std::memcpy(buffer, bytes.data() + position, size_t(count));
                position += count;
                return true;
            };
            for (int k = 0; k < cellCount && ok; ++k) ok = decodeCell(fromMemory, &decoded[k]);
            first = bytes;
        }
        for (int k = row; k < cellCount && ok; k += SongRows) pattern->cells[next++] = decoded[k];
    }
    std::free(decoded);
    return ok;
}

bool readSampleHeader(Stream& stream, Sample* sample, uint64_t* songFrames)
{
    uint8_t h[SongSampleHeaderBytes];
    if (!readBytes(stream, h, SongSampleHeaderBytes)) return false;
    sample->length = u32At(h);
    sample->loopStart = u32At(h + 4);
    sample->loopLength = u32At(h + 8);
    sample->volume = h[12];
    sample->finetune = int8_t(h[13]);
    const uint8_t type = h[14];
    sample->panning = h[15];
    sample->relativeNote = int8_t(h[16]);
    sample->loopMode = LoopNone;
    sample->bits = 8;
    if (type & SongSampleForward) sample->loopMode = LoopForward;
    if (type & SongSamplePingPong) sample->loopMode = LoopPingPong;   // both bits give ping-pong
    if (type & SongSample16Bit) sample->bits = 16;
    if (sample->loopMode == LoopNone) {
        sample->loopStart = 0;
        sample->loopLength = sample->length;
    }
    if (sample->bits == 16) {
        sample->length /= 2;
        sample->loopStart /= 2;
        sample->loopLength /= 2;
    }
    if (sample->loopLength == 0) {
        sample->loopStart = 0;
        sample->loopLength = sample->length;
        sample->loopMode = LoopNone;
    }
    // The guard point after the loop must lie inside the sample's buffer.
    if (uint64_t(sample->loopStart) + sample->loopLength > sample->length) return false;
    *songFrames += sample->length;
    if (*songFrames > MaxSongFrames) return false;
    if (sample->length) {
        sample->data = static_cast<int16_t*>(allocate(size_t(sample->length) * 2 + 16, 1));
        if (!sample->data) return false;
    }
    return true;
}

bool readSampleData(Stream& stream, Sample* sample, SampleCallback callback, int instrument, int index)
{
    const uint32_t frames = sample->length;
    const int lengthBytes = int(frames * sample->bits / 8);
    uint8_t* buffer = static_cast<uint8_t*>(allocate(size_t(frames) * 2 + 16, 1));
    if (!buffer) return false;
    if (callback) {
        callback(buffer, lengthBytes, sample->bits, instrument, index);
    } else if (!readBytes(stream, buffer, lengthBytes)) {
        std::free(buffer);
        return false;
    }
    if (sample->bits == 8) {
        for (uint32_t i = 0; i < frames; ++i) sample->data[i] = int16_t(int8_t(buffer[i]) * 256);
        sample->bits = 16;
        std::free(buffer);
    } else {
        if (!callback) {
            // stream words are little-endian
            for (uint32_t i = 0; i < frames; ++i) {
                const uint16_t word = u16At(buffer + 2 * i);
                std::memcpy(buffer + 2 * i, &word, 2);
            }
        }
        std::free(sample->data);
        sample->data = reinterpret_cast<int16_t*>(buffer);
    }
    if (!callback) {
        uint16_t previous = 0;
        for (uint32_t i = 0; i < frames; ++i) {
            previous = uint16_t(previous + uint16_t(sample->data[i]));
            sample->data[i] = int16_t(previous);
        }
    }
    // The mixer interpolates towards the frame after the current one; the
    // guard point makes that frame the loop's next one.
    if (sample->loopMode == LoopForward)
        sample->data[sample->loopStart + sample->loopLength] = sample->data[sample->loopStart];
    else if (sample->loopMode == LoopPingPong)
        sample->data[sample->loopStart + sample->loopLength] = sample->data[sample->loopStart + sample->loopLength - 1];
    return true;
}

bool readInstrument(Stream& stream, Instrument* instrument, int index, SampleCallback callback,
                    uint64_t* songFrames)
{
    uint8_t count[2];
    if (!readBytes(stream, count, 2)) return false;
    const int sampleCount = u16At(count);
    if (sampleCount > SongMaxSamples) return false;
    if (sampleCount == 0) {
        for (Sample*& s : instrument->samples) s = &emptySample;
        return skipBytes(stream, SongInstrumentHeaderBytes);
    }
    instrument->sampleCount = sampleCount;
    uint8_t settings[SongEnvelopeSettingBytes + 2];   // and the fadeout
    if (!skipBytes(stream, SongHeaderSizeBytes) || !readBytes(stream, instrument->sampleMap, SongMapNotes) ||
        !readBytes(stream, instrument->volumeEnvelope, SongEnvelopeBytes) ||
        !readBytes(stream, instrument->panningEnvelope, SongEnvelopeBytes) ||
        !readBytes(stream, settings, sizeof settings) || !skipBytes(stream, SongInstrumentReservedBytes))
        return false;
    instrument->volumePointCount = settings[0];
    instrument->panningPointCount = settings[1];
    instrument->volumeSustain = settings[2];
    instrument->volumeLoopStart = settings[3];
    instrument->volumeLoopEnd = settings[4];
    instrument->panningSustain = settings[5];
    instrument->panningLoopStart = settings[6];
    instrument->panningLoopEnd = settings[7];
    instrument->volumeType = settings[8];
    instrument->panningType = settings[9];
    instrument->vibratoType = settings[10];
    instrument->vibratoSweep = settings[11];
    instrument->vibratoDepth = settings[12];
    instrument->vibratoRate = settings[13];
    instrument->fadeout = uint16_t(u16At(settings + 14) << 1);
    if (instrument->volumePointCount < 2) instrument->volumeType = 0;
    if (instrument->panningPointCount < 2) instrument->panningType = 0;

    for (int j = 0; j < sampleCount; ++j) {
        Sample* sample = static_cast<Sample*>(allocate(1, sizeof(Sample)));
        if (!sample) return false;
        instrument->samples[j] = sample;
        if (!readSampleHeader(stream, sample, songFrames)) return false;
    }
    for (int j = sampleCount; j < SongMaxSamples; ++j) instrument->samples[j] = &emptySample;
    for (int j = 0; j < sampleCount; ++j)
        if (instrument->samples[j]->length != 0 &&
            !readSampleData(stream, instrument->samples[j], callback, index, j))
            return false;
    return true;
}

bool readSong(Song* song, Stream& stream)
{
    song->tickRoutine = sequencerTick;
    song->defaultGlobalVolume = 64;

    // The first three header words decide how long the rest of the header is.
    uint8_t head[6];
    if (!readBytes(stream, head, sizeof head)) return false;
    song->songLength = u16At(head);
    song->channelCount = u16At(head + 2);
    const int storedPatterns = u16At(head + 4);
    // The player holds 32 channel states and the order table 256 entries.
    if (song->songLength > SongMaxOrders || song->channelCount > SongMaxChannels) return false;
    constexpr int restOfHeader = SongHeaderBytes - int(sizeof head);
    uint8_t rest[restOfHeader + SongMaxOrders];
    if (!readBytes(stream, rest, restOfHeader + song->songLength)) return false;
    song->instrumentCount = u16At(rest);
    song->flags = u16At(rest + 2);
    song->defaultSpeed = u16At(rest + 4);
    song->defaultBpm = u16At(rest + 6);
    std::memcpy(song->orders, rest + restOfHeader, song->songLength);
    // The player computes periods from the linear table only.
    if (!(song->flags & SongFlagLinear)) return false;

    int highest = -1;
    for (int i = 0; i < song->songLength; ++i)
        if (song->orders[i] > highest) highest = song->orders[i];
    song->usedPatterns = highest + 1;
    song->patternSlots = song->usedPatterns > storedPatterns ? song->usedPatterns : storedPatterns;
    song->patterns = static_cast<Pattern*>(allocate(size_t(song->patternSlots), sizeof(Pattern)));
    if (!song->patterns) return false;
    for (int p = 0; p < storedPatterns; ++p)
        if (!readPattern(stream, &song->patterns[p], song->channelCount)) return false;
    // Patterns the order table names but the stream does not hold are empty.
    for (int p = storedPatterns; p < song->usedPatterns; ++p) {
        song->patterns[p].rows = SongRows;
        song->patterns[p].cells =
            static_cast<PatternCell*>(allocate(size_t(song->channelCount) * SongRows, sizeof(PatternCell)));
        if (!song->patterns[p].cells) return false;
    }

    song->instruments = static_cast<Instrument*>(allocate(song->instrumentCount, sizeof(Instrument)));
    if (!song->instruments) return false;
    uint64_t songFrames = 0;
    for (int i = 0; i < song->instrumentCount; ++i)
        if (!readInstrument(stream, &song->instruments[i], i, song->sampleCallback, &songFrames)) return false;
    return true;   // bytes after the last instrument are not read
}

}  // namespace

Song* loadSong(SampleCallback sampleCallback)
{
    if (!fileOpen || !fileClose || !fileRead || !fileSeek) return nullptr;
    Song* song = static_cast<Song*>(allocate(1, sizeof(Song)));
    if (!song) return nullptr;
    Stream stream{fileOpen(), 0};
    song->sampleCallback = sampleCallback;
    const bool loaded = readSong(song, stream);
    fileClose(stream.handle);
    if (loaded) return song;
    releaseSong(song);
    return nullptr;
}
