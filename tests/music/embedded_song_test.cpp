// The embedded song loads with every sample synthesised.
#include "content/content.h"
#include "music/module_builder.h"
#include "synth/synth.h"

#include <cstring>
#include <memory>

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
            EXPECT_FALSE(i < PatchTableSize && patchTable[i]) << "instrument " << i << " has a patch but no sample";
            continue;
        }
        // Each patch renders exactly the points its sample holds.
        ASSERT_TRUE(i < PatchTableSize && patchTable[i]) << "instrument " << i << " has a sample but no patch";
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
    EXPECT_EQ(synthesised, 8);
}
