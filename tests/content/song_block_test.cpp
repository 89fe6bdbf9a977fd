// The embedded song block: the facts the show's music is built on, read
// from the bytes themselves and through the loader.
#include "content/content.h"
#include "music/music.h"
#include "support/support.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The tests' own figures, kept apart from the header so that a block with other dimensions fails
// instead of being measured against itself.
constexpr int Channels = 16;
constexpr int StoredPatterns = 32;
constexpr int OrderCount = 31;
constexpr size_t InstrumentBytes = 253;
// Lengths in bytes, as the instrument records store them. Entries 5 and 7 are 0: those instruments
// still carry a sample record, just an empty one.
const uint32_t sampleBytes[10] = {22050, 22050, 66150, 132300, 132300, 0, 176400, 0, 88200, 88200};

using Cell = std::array<uint8_t, 5>;   // note, instrument, volume, effect, parameter as stored

// A plain reading of the stream, independent of the loader and the compiler.
struct StoredSong {
    std::vector<std::vector<Cell>> patterns;   // [pattern][row * Channels + channel]
    std::vector<size_t> patternOffsets;
    size_t instrumentsOffset = 0;
};

// Decodes from byte 45 (14 header bytes and 31 orders) up to the instruments. The stream gives no
// pattern sizes, so each offset is known only after every earlier cell has been decoded, and one
// misread cell would shift all that follows.
StoredSong readStored()
{
    StoredSong song;
    size_t at = 14 + OrderCount;
    for (int p = 0; p < StoredPatterns; ++p) {
        song.patternOffsets.push_back(at);
        std::vector<Cell> cells(64 * Channels);
        // The stream runs down all 64 rows of one channel before it starts the next channel.
        for (int k = 0; k < 64 * Channels; ++k) {
            Cell cell{};
            const uint8_t b = songBlock[at++];
            // With the top bit set, the low five bits say which fields follow; the others stay
            // zero. 0x83 has bits 0 and 1, so a note and an instrument follow, and 0x80 alone is
            // an empty cell.
            if (b & 0x80) {
                for (int i = 0; i < 5; ++i)
                    if (b & (1 << i)) cell[i] = songBlock[at++];
            } else {
                // Without the top bit the byte is itself the note, and the other four fields
                // always follow.
                cell[0] = b;
                for (int i = 1; i < 5; ++i) cell[i] = songBlock[at++];
            }
            // Turns channel order into row order: k = 65 is row 1 of channel 1 and lands at index
            // 1 * 16 + 1 = 17.
            cells[(k % 64) * Channels + k / 64] = cell;
        }
        song.patterns.push_back(cells);
    }
    song.instrumentsOffset = at;
    return song;
}

struct LoadedSong {
    Song* song = nullptr;
    // The source and the callbacks are set before loadSong, which reads the block through them.
    // The object owns the song and frees it on destruction, so keep it as a local and do not copy
    // it.
    LoadedSong()
    {
        setMemoryFileSource(nullptr, 0);
        setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
        // Sample data are not needed here: they stay zero.
        song = loadSong([](void*, int, int, int, int) {});
    }
    ~LoadedSong() { freeSong(song); }
    const PatternCell& cell(int pattern, int row, int channel) const
    {
        return song->patterns[pattern].cells[row * song->channelCount + channel];
    }
};

TEST(SongBlock, HeaderAndOrderTableAreTheShowsOwn)
{
    // Seven little-endian 16-bit values: 31, 16, 32, 10, 1, 3 and 130. The first four match the
    // orders, channels, patterns and instruments counted in these tests, the last two the speed
    // and tempo expected on the rows.
    const std::vector<uint8_t> header = {0x1F, 0x00, 0x10, 0x00, 0x20, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x03, 0x00, 0x82, 0x00};
    const std::vector<uint8_t> orders = {10, 11, 12, 13, 14, 15, 16, 17, 18, 18, 18, 19, 18, 18, 18, 20,
                                         21, 22, 21, 23, 24, 24, 24, 25, 26, 27, 28, 29, 28, 30, 31};
    // Stops the test before the ranges below could read past a shorter block.
    ASSERT_GT(songBlockSize, 14 + OrderCount);
    EXPECT_EQ(std::vector<uint8_t>(songBlock, songBlock + 14), header);
    EXPECT_EQ(std::vector<uint8_t>(songBlock + 14, songBlock + 14 + OrderCount), orders);
}

TEST(SongBlock, TenInstrumentsOfOneUnloopedSixteenBitSampleEnd)
{
    const StoredSong stored = readStored();
    // The instruments are the last bytes of the block: nothing follows them.
    ASSERT_EQ(stored.instrumentsOffset + 10 * InstrumentBytes, size_t(songBlockSize));
    for (int i = 0; i < 10; ++i) {
        // A record is 253 bytes: a 2-byte sample count, 234 bytes up to offset 236, then a 17-byte
        // sample header. Bytes 2 to 5 are not checked.
        const uint8_t* record = songBlock + stored.instrumentsOffset + size_t(i) * InstrumentBytes;
        EXPECT_EQ(record[0] | record[1] << 8, 1) << "instrument " << i;
        // Sample map, envelopes with their point counts, vibrato, fadeout: all zero.
        for (int b = 6; b < 2 + 234; ++b) ASSERT_EQ(record[b], 0) << "instrument " << i << " byte " << b;
        const uint8_t* sample = record + 236;
        // The top byte is widened first, since shifting it as a plain int could reach the sign
        // bit.
        const uint32_t length = sample[0] | sample[1] << 8 | sample[2] << 16 | uint32_t(sample[3]) << 24;
        EXPECT_EQ(length, sampleBytes[i]) << "instrument " << i;
        const std::vector<uint8_t> rest(sample + 4, sample + 17);
        const std::vector<uint8_t> want = {0, 0, 0, 0, 0, 0, 0, 0, 64, 0xE4, 0x10, 128, 29};
        EXPECT_EQ(rest, want) << "instrument " << i << ": no loop, volume 64, finetune -28, 16-bit, "
                                                    "panning 128, relative note 29";
    }

    LoadedSong loaded;
    ASSERT_TRUE(loaded.song);
    ASSERT_EQ(loaded.song->instrumentCount, 10);
    for (int i = 0; i < 10; ++i) {
        const Instrument& instrument = loaded.song->instruments[i];
        ASSERT_EQ(instrument.sampleCount, 1);
        // The loader counts 16-bit samples, not bytes: 22050 stored bytes become a length of
        // 11025.
        EXPECT_EQ(instrument.samples[0]->length, sampleBytes[i] / 2) << i;
        EXPECT_EQ(instrument.samples[0]->loopMode, LoopNone) << i;
        EXPECT_EQ(instrument.fadeout, 0) << i;
    }
}

TEST(SongBlock, PatternZeroBeginsWithTheTwoKicks)
{
    // Note 0x31 with instrument 1 on row 0 of channel 0, seven empty rows, then the same note with
    // instrument 2 on row 8.
    const std::vector<uint8_t> start = {0x83, 0x31, 0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x83, 0x31, 0x02};
    EXPECT_EQ(std::vector<uint8_t>(songBlock + 45, songBlock + 45 + start.size()), start);
    EXPECT_EQ(readStored().patternOffsets[0], 45u);
}

TEST(SongBlock, PatternTenOpensWithThePadChordAndItsEchoChannels)
{
    const StoredSong stored = readStored();
    LoadedSong loaded;
    ASSERT_TRUE(loaded.song);
    struct Want {
        int row, channel;
        int note, instrument, volume, effect, parameter;   // -1: any
    } wants[] = {
        {0, 5, 53, 4, -1, -1, -1},
        {0, 6, 58, 4, -1, -1, -1},
        {0, 7, 0, 0, 0, 8, 0x50},
        {0, 8, 0, 0, 0, 8, 0x50},
        {3, 7, 53, 4, 0x22, 0, 0},
    };
    for (const Want& w : wants) {
        const Cell& s = stored.patterns[10][w.row * Channels + w.channel];
        const PatternCell& l = loaded.cell(10, w.row, w.channel);
        // Both readings go through the same comparison, so the loader must hand these fields on
        // exactly as stored. The echo is the last entry: channel 7 repeats channel 5's note 53
        // three rows later at volume 0x22.
        const int got[2][5] = {{s[0], s[1], s[2], s[3], s[4]}, {l.note, l.instrument, l.volume, l.effect, l.parameter}};
        const int want[5] = {w.note, w.instrument, w.volume, w.effect, w.parameter};
        for (int form = 0; form < 2; ++form) {
            for (int f = 0; f < 5; ++f) {
                if (want[f] < 0) continue;
                EXPECT_EQ(got[form][f], want[f]) << (form ? "loaded" : "stored") << " row " << w.row << " channel "
                                                 << w.channel << " field " << f;
            }
        }
    }
}

TEST(SongBlock, PatternsZeroToNineAreStoredButNeverPlayed)
{
    LoadedSong loaded;
    ASSERT_TRUE(loaded.song);
    EXPECT_EQ(loaded.song->patternSlots, StoredPatterns);
    EXPECT_EQ(loaded.song->usedPatterns, StoredPatterns);
    for (int i = 0; i < loaded.song->songLength; ++i) EXPECT_GE(loaded.song->orders[i], 10) << "order entry " << i;
}

// Walks the order table once, as the sequencer does, and lists the tempo in
// force on every row.
TEST(SongBlock, OnlyTheLastFourRowsOfTheLastOrderRunAt32Bpm)
{
    LoadedSong loaded;
    ASSERT_TRUE(loaded.song);
    const Song& song = *loaded.song;
    // Both values carry over from row to row and from one order to the next until a command
    // changes them.
    int bpm = song.defaultBpm, speed = song.defaultSpeed;
    for (int o = 0; o < song.songLength; ++o) {
        for (int row = 0; row < 64; ++row) {
            for (int c = 0; c < song.channelCount; ++c) {
                const PatternCell& cell = loaded.cell(song.orders[o], row, c);
                if (cell.effect != 15) continue;
                // Effect 15 sets either value by its parameter: 31 would still be a speed, while
                // 32 is the lowest tempo.
                if (cell.parameter < 32)
                    speed = cell.parameter;
                else
                    bpm = cell.parameter;
            }
            // Checked after all channels of the row are read, so a command counts from its own row
            // on.
            const bool last = o == song.songLength - 1 && row >= 60;
            ASSERT_EQ(bpm, last ? 32 : 130) << "order " << o << " row " << row;
            ASSERT_EQ(speed, 3) << "order " << o << " row " << row;
        }
    }
}

TEST(SongBlock, TheSourceCompilesToTheEmbeddedBlockAndBack)
{
    std::string text;
    ASSERT_TRUE(readWholeFile(sourcePath("content/song/song.txt"), &text));
    std::vector<uint8_t> block;
    Diagnostics diag;
    ASSERT_TRUE(compileSongSources({{"content/song/song.txt", text}}, &block, diag));
    EXPECT_EQ(block, std::vector<uint8_t>(songBlock, songBlock + songBlockSize));

    // The text is not compared with song.txt, whose layout may differ; only the bytes it compiles
    // to must match.
    std::string decompiled, error;
    ASSERT_TRUE(decompileSong(songBlock, size_t(songBlockSize), &decompiled, &error)) << error;
    std::vector<uint8_t> again;
    ASSERT_TRUE(compileSongSources({{"decompiled", decompiled}}, &again, diag));
    EXPECT_EQ(again, block);
}

}   // namespace
