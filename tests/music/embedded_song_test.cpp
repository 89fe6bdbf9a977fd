// The embedded song: it loads with every sample synthesised, its first notes
// through the sequencer, and its clock over the whole show.
#include "content/content.h"
#include "music/module_builder.h"
#include "music/row_three.h"
#include "synth/synth.h"

#include <cstring>
#include <memory>

// Loads the song through the in-memory file, where a null source selects the embedded block, with
// synthSampleCallback filling in the samples. The first test renders each patch a second time and
// compares the result with the loaded sample; the other two get their song from embeddedSong() and
// play it offline. The source and the file callbacks must be set before loadSong, and playback
// runs between startOfflineRender and stopSong while the Song is still owned.
TEST(EmbeddedSong, LoadsWithEverySampleSynthesised)
{
    resetSegmentCursor();
    setMemoryFileSource(nullptr, 0);
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    std::unique_ptr<Song, SongDeleter> song(loadSong(synthSampleCallback));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->instrumentCount, 10);
    EXPECT_LE(song->channelCount, 32);
    int synthesised = 0;
    for (int i = 0; i < song->instrumentCount; ++i) {
        const Instrument& instrument = song->instruments[i];
        ASSERT_EQ(instrument.sampleCount, 1) << i;
        const Sample* sample = instrument.samples[0];
        if (sample->length == 0) {
            EXPECT_EQ(sample->data, nullptr) << i;
            // The index is tested against PatchTableSize before patchTable is read, because the
            // instrument count comes from the song and not from the table.
            EXPECT_FALSE(i < PatchTableSize && patchTable[i]) << "instrument " << i << " has a patch but no sample";
            continue;
        }
        // Each patch renders exactly the points its sample holds.
        ASSERT_TRUE(i < PatchTableSize && patchTable[i]) << "instrument " << i << " has a sample but no patch";
        // inspectPatch and synthesizePatch take no count of input bytes, so the patch goes into a
        // zero-filled buffer of the largest size instead of being passed straight from the table.
        uint8_t bytes[MaxPatchBytes] = {};
        std::memcpy(bytes, patchTable[i], patchSizes[i]);
        const PatchInfo info = inspectPatch(bytes);
        EXPECT_EQ(info.bytesUsed, patchSizes[i]) << i;
        EXPECT_EQ(info.sampleLength, sample->length) << i;
        std::vector<int16_t> expected(sample->length);
        ASSERT_TRUE(synthesizePatch(bytes, expected.data(), sample->length));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sample->data)) << i;
        bool audible = false;
        for (uint32_t n = 0; n < sample->length; ++n) audible = audible || sample->data[n] != 0;
        EXPECT_TRUE(audible) << i;
        ++synthesised;
    }
    // The other two of the 10 instruments took the length 0 branch above.
    EXPECT_EQ(synthesised, 8);
}

namespace {

std::unique_ptr<Song, SongDeleter> embeddedSong()
{
    resetSegmentCursor();
    setMemoryFileSource(nullptr, 0);
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    return std::unique_ptr<Song, SongDeleter>(loadSong(synthSampleCallback));
}

}  // namespace

// Row 3 of the first pattern played (pattern 10) through the sequencer, with
// the checks shared with the song built to match it in sequencer_test.cpp.
TEST(EmbeddedSong, RowThreeOfTheFirstPatternStartsThePadEchoOnSlotSeven)
{
    std::unique_ptr<Song, SongDeleter> song = embeddedSong();
    ASSERT_TRUE(song);
    ASSERT_TRUE(startOfflineRender(song.get(), 44100));
    Song* s = song.get();
    expectRowThreeStartsThePadEchoOnSlotSeven(s, [s] {
        ASSERT_EQ(s->orders[s->orderPos], 10);
        EXPECT_EQ(s->speed, 3);
        EXPECT_EQ(s->bpm, 130);
        EXPECT_EQ(voices[7].sample, s->instruments[3].samples[0]);
    });
    // Playback stops here because the unique_ptr frees the song when the test returns.
    stopSong(s);
}

TEST(EmbeddedSong, TheClockPasses112000After118SecondsOfAudio)
{
    std::unique_ptr<Song, SongDeleter> song = embeddedSong();
    ASSERT_TRUE(song);
    ASSERT_TRUE(startOfflineRender(song.get(), 44100));
    SongBlock block{};
    long blocks = 0;
    do {
        ASSERT_TRUE(renderNextBlock(&block));
        ++blocks;
        if (blocks == 1) {
            EXPECT_EQ(block.timeMs, 19);
        }
        if (blocks == 100) {
            EXPECT_EQ(block.timeMs, 1900);
        }
    } while (block.timeMs <= 112000 && blocks < 10000);
    // At 884 frames a block, 118.0 s within 0.05 s admits 5885 to 5889 blocks. A clock that stalls
    // leaves the loop at 10000 blocks, about 200 s, and fails here.
    const double seconds = double(blocks) * 884 / 44100;
    EXPECT_NEAR(seconds, 118.0, 0.05);
    stopSong(song.get());
}
