// The XM export read back by two players from Debian: the structure as the
// song has it, the samples' data exactly, and audio that is not silence.
#include "music/song_builder.h"
#include "tools/tool.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cstdlib>
#include <vector>

namespace {

// Builds a small song in memory, exports it to module bytes and gives those bytes to two
// independent libraries. Both tests share exportedSong, so the counts they expect, such as 4
// orders, 6 channels and 3 instruments, must change along with it. One test compares structure and
// sample data with the Song that was exported; the other renders a second of sound. Each builds
// its own Song and frees it at the end.
TestSong exportedSong()
{
    TestSong desc;
    desc.channels = 6;
    desc.speed = 4;
    desc.bpm = 140;
    desc.orders = {0, 2, 1, 2};
    desc.patterns = 2;   // pattern 2 is referenced but not stored: an empty one
    TestSample looped, pingPong, plain;
    for (int i = 0; i < 4410; ++i) {
        // The values jump about between -15000 and 14999, so a shifted or dropped frame shows up
        // in the comparison.
        looped.frames.push_back(int16_t((i * 731) % 30000 - 15000));
        pingPong.frames.push_back(int16_t((i % 100) * 300 - 15000));
    }
    for (int i = 0; i < 999; ++i) plain.frames.push_back(int16_t(i * 32 - 16000));
    looped.loopMode = LoopForward;
    // The loop ends at frame 4100 of 4410, leaving frames after it that are not part of the loop.
    looped.loopStart = 100;
    looped.loopLength = 4000;
    pingPong.loopMode = LoopPingPong;
    pingPong.loopStart = 10;
    pingPong.loopLength = 90;
    pingPong.finetune = -28;
    pingPong.relativeNote = 5;
    // Maps all 96 notes to the first sample; the next line moves one of them to the second, so
    // both are in use.
    desc.instruments.push_back({{looped, pingPong}, std::vector<uint8_t>(96, 0), 64});
    desc.instruments[0].sampleMap[60] = 1;
    desc.instruments.push_back({});   // no samples
    desc.instruments.push_back({{plain}, {}, 0});
    // Sixteen rounds, with r from 0 to 60. The largest parameter, 60 * 4 = 240, still fits a byte,
    // and r + 2 reaches row 62 of 64.
    for (int r = 0; r < 64; r += 4) {
        desc.cells.push_back({0, r, r % 6, PatternCell{uint8_t(40 + r / 4), 1, 0x40, 0, 0}});
        desc.cells.push_back({1, r, (r + 1) % 6, PatternCell{61, 1, 0, 0x08, uint8_t(r * 4)}});
        desc.cells.push_back({1, r + 2, 5, PatternCell{uint8_t(r == 8 ? 255 : 50), 3, 0, 0, 0}});
    }
    return desc;
}

}  // namespace

TEST(XmExport, LibxmpReadsTheStructureAndTheSamples)
{
    Song* song = buildSong(exportedSong());
    std::vector<uint8_t> xm;
    exportXm(song, &xm);

    xmp_context context = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(context, xm.data(), long(xm.size())), 0);
    xmp_module_info info{};
    xmp_get_module_info(context, &info);
    // The module belongs to the context, so this reference is good only until the release below.
    const xmp_module& m = *info.mod;
    EXPECT_EQ(m.len, 4);
    EXPECT_GE(m.pat, 3);   // libxmp may add a blank pattern of its own
    EXPECT_EQ(m.chn, 6);
    EXPECT_EQ(m.ins, 3);
    EXPECT_EQ(m.spd, 4);
    EXPECT_EQ(m.bpm, 140);
    EXPECT_EQ(m.xxo[1], 2);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(m.xxp[p]->rows, 64) << p;
    for (int i = 0; i < m.ins; ++i) {
        const Instrument& in = song->instruments[i];
        // Fatal on a mismatch, because the loop below uses the song's count to index libxmp's
        // list.
        ASSERT_EQ(m.xxi[i].nsm, in.sampleCount) << "instrument " << i;
        for (int j = 0; j < in.sampleCount; ++j) {
            const Sample& s = *in.samples[j];
            // libxmp keeps the samples of all instruments in one list, and sid is the position in
            // it.
            const xmp_sample& x = m.xxs[m.xxi[i].sub[j].sid];
            EXPECT_EQ(uint32_t(x.len), s.length) << i << "/" << j;
            EXPECT_TRUE(x.flg & XMP_SAMPLE_16BIT);
            EXPECT_EQ(bool(x.flg & XMP_SAMPLE_LOOP), s.loopMode != LoopNone);
            EXPECT_EQ(bool(x.flg & XMP_SAMPLE_LOOP_BIDIR), s.loopMode == LoopPingPong);
            if (s.loopMode != LoopNone) {
                EXPECT_EQ(uint32_t(x.lps), s.loopStart);
                // libxmp stores where a loop ends, the song how long it is: 100 + 4000 gives 4100.
                EXPECT_EQ(uint32_t(x.lpe), s.loopStart + s.loopLength);
            }
            // libxmp rewrites the frames after a loop's end for its own interpolation.
            const uint32_t compared = s.loopMode == LoopNone ? s.length : s.loopStart + s.loopLength;
            const int16_t* frames = reinterpret_cast<const int16_t*>(x.data);
            for (uint32_t k = 0; k < compared; ++k) ASSERT_EQ(frames[k], s.data[k]) << "sample data, frame " << k;
        }
    }
    xmp_release_module(context);
    xmp_free_context(context);
    freeSong(song);
}

TEST(XmExport, LibopenmptPlaysIt)
{
    Song* song = buildSong(exportedSong());
    std::vector<uint8_t> xm;
    exportXm(song, &xm);
    openmpt_module* module =
        openmpt_module_create_from_memory2(xm.data(), xm.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(openmpt_module_get_num_orders(module), 4);
    EXPECT_EQ(openmpt_module_get_num_patterns(module), 3);
    EXPECT_EQ(openmpt_module_get_num_channels(module), 6);
    EXPECT_EQ(openmpt_module_get_num_instruments(module), 3);
    EXPECT_EQ(openmpt_module_get_num_samples(module), 3);
    // Room for one second of stereo at 44100 Hz, two values per frame.
    std::vector<int16_t> pcm(2 * 44100);
    const size_t frames = openmpt_module_read_interleaved_stereo(module, 44100, 44100, pcm.data());
    // The call returns frames, not single values, so a full second gives 44100.
    EXPECT_EQ(frames, 44100u);
    int peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 1000);
    openmpt_module_destroy(module);
    freeSong(song);
}
