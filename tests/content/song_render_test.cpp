// The embedded song played through the player's offline block path: its
// song clock against the show's timeline, a mix that never clips or falls
// silent, and the vectorised mixer and conversion giving the plain ones'
// results on it; and the whole mix, with its clock, the same bytes on every
// run (tests/golden/song_render.txt, rewritten with SELVATRIX_UPDATE_GOLDEN=1
// after editing the song).
#include "content/content.h"
#include "music/music_local.h"
#include "support/support.h"
#include "synth/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace music;

namespace {

struct Render {
    struct Block {
        int timeMs, order, row;
    };
    std::vector<Block> blocks;
    long clipped = 0;
    long frames = 0;
    double quietestDb = 0.0;   // RMS of the quietest 12-block window until the last chord rings out
    uint64_t hash = 1469598103934665603ull;   // FNV-1a over every sample and block clock
};

void hashInto(uint64_t& hash, uint32_t value, int bytes)
{
    for (int b = 0; b < bytes; ++b) hash = (hash ^ ((value >> (8 * b)) & 0xFF)) * 1099511628211ull;
}

Song* loadEmbeddedSong()
{
    resetSegmentCursor();
    setMemoryFileSource(nullptr, 0);
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    return loadSong(synthSampleCallback);
}

// Blocks until the clock passes 112000 ms, the end of the show.
Render renderShow()
{
    Render render;
    Song* song = loadEmbeddedSong();
    EXPECT_TRUE(song);
    if (!song || !startOfflineRender(song, 44100)) {
        freeSong(song);
        return render;
    }
    SongBlock block{};
    double windowSquares = 0.0;
    int windowBlocks = 0;
    while (renderNextBlock(&block) && render.frames < 130L * 44100) {
        hashInto(render.hash, uint32_t(block.timeMs), 4);
        for (int i = 0; i < 2 * block.frames; ++i) {
            hashInto(render.hash, uint16_t(block.pcm[i]), 2);
            if (block.pcm[i] == 32767 || block.pcm[i] == -32768) ++render.clipped;
            windowSquares += double(block.pcm[i]) * block.pcm[i];
        }
        if (++windowBlocks == 12) {
            const double rms = std::sqrt(windowSquares / (24.0 * block.frames)) / 32768.0;
            const double db = 20.0 * std::log10(rms > 1e-12 ? rms : 1e-12);
            // The final chord dies away in the show's last second.
            if (block.timeMs <= 111000 && db < render.quietestDb) render.quietestDb = db;
            windowSquares = 0.0;
            windowBlocks = 0;
        }
        render.frames += block.frames;
        render.blocks.push_back({block.timeMs, block.order, block.row});
        if (block.timeMs > 112000) break;
    }
    stopSong(song);
    freeSong(song);
    return render;
}

TEST(SongRender, TheClockFollowsTheShowAndTheMixNeverClips)
{
    const Render render = renderShow();
    ASSERT_FALSE(render.blocks.empty());
    // The last four rows at 32 BPM stretch the end: 112000 ms of clock after 118.0 s of sound.
    EXPECT_GT(render.blocks.back().timeMs, 112000);
    EXPECT_NEAR(double(render.frames) / 44100.0, 118.0, 0.2);
    EXPECT_EQ(render.clipped, 0);
    // No gap in the music: every quarter second until the end holds sound.
    EXPECT_GT(render.quietestDb, -50.0);

    // Each section of the show starts with a row that is heard within two
    // blocks of its cut: the drop, the impact, the lead, the breakdown.
    struct Cut {
        int ms, order, row;
    } cuts[] = {{7000, 2, 0}, {24000, 6, 55}, {43000, 12, 19}, {58000, 16, 37}, {74000, 21, 10}};
    for (const Cut& cut : cuts) {
        const Render::Block* first = nullptr;
        for (const Render::Block& b : render.blocks) {
            if (b.order == cut.order && b.row == cut.row) {
                first = &b;
                break;
            }
        }
        ASSERT_TRUE(first) << "order " << cut.order << " row " << cut.row << " never plays";
        EXPECT_GE(first->timeMs, cut.ms) << cut.ms;
        EXPECT_LE(first->timeMs, cut.ms + 45) << cut.ms;
    }
}

TEST(SongRender, TheWholeMixMatchesItsGoldenHash)
{
    const Render render = renderShow();
    char line[64];
    std::snprintf(line, sizeof line, "%ld %016llx\n", render.frames, (unsigned long long)render.hash);
    const GoldenComparison golden = compareTextWithGolden("song_render.txt", line);
    EXPECT_TRUE(golden.passed) << "frames and hash of the mix: " << golden.message;
}

bool sameVoice(const Voice& a, const Voice& b)
{
    return a.sample == b.sample && a.position == b.position && a.direction == b.direction &&
           a.leftLevel == b.leftLevel && a.rightLevel == b.rightLevel && a.rampFramesLeft == b.rampFramesLeft &&
           std::memcmp(&a.leftRampStep, &b.leftRampStep, sizeof(float)) == 0 &&
           std::memcmp(&a.rightRampStep, &b.rightRampStep, sizeof(float)) == 0 &&
           a.lastLeftVolume == b.lastLeftVolume && a.lastRightVolume == b.lastRightVolume;
}

// The output's block loop over the first 40 s (the opening, the drop and the
// impact; all of it would take seconds under the sanitizers), with every
// piece mixed twice from the same voices.
TEST(SongRender, TheVectorisedMixerMatchesThePlainOne)
{
    if (!fastMixAvailable()) GTEST_SKIP() << "no AVX2 here: both paths are the plain loop";
    Song* song = loadEmbeddedSong();
    ASSERT_TRUE(song);
    ASSERT_TRUE(startOfflineRender(song, 44100));
    const int blockFrames = output.blockFrames;
    std::vector<float> fast(2 * size_t(blockFrames)), plain(fast.size());
    std::vector<int16_t> fastPcm(fast.size()), plainPcm(fast.size());
    static Voice before[VoiceSlots], afterFast[VoiceSlots];
    int left = 0;
    long mixed = 0;
    for (int block = 0; block < 40 * 50; ++block) {
        std::fill(fast.begin(), fast.end(), 0.0f);
        std::fill(plain.begin(), plain.end(), 0.0f);
        for (int done = 0; done < blockFrames;) {
            if (left == 0) {
                song->tickRoutine(song);
                left = song->tickFrames;
            }
            const int n = left < blockFrames - done ? left : blockFrames - done;
            std::memcpy(before, voices, sizeof voices);
            mixVoices(fast.data() + 2 * done, n);
            std::memcpy(afterFast, voices, sizeof voices);
            std::memcpy(voices, before, sizeof voices);
            mixVoicesReference(plain.data() + 2 * done, n);
            for (int v = 0; v < MixedVoiceSlots; ++v) {
                ASSERT_TRUE(sameVoice(afterFast[v], voices[v])) << "block " << block << ", voice " << v;
                if (voices[v].sample) mixed += n;
            }
            done += n;
            left -= n;
        }
        ASSERT_EQ(std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(float)), 0) << "block " << block;
        floatToPcm16(fastPcm.data(), fast.data(), blockFrames);
        floatToPcm16Reference(plainPcm.data(), plain.data(), blockFrames);
        ASSERT_EQ(fastPcm, plainPcm) << "block " << block;
    }
    // The song keeps its voices busy: many voices sound at once on average.
    EXPECT_GT(mixed, 4L * 40 * 44100);
    stopSong(song);
    freeSong(song);
}

}   // namespace
