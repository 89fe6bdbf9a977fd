// The embedded song played through the player's offline block path: its
// song clock against the show's timeline, and a mix that never clips.
#include "content/content.h"
#include "music/music.h"
#include "synth/synth.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Render {
    struct Block {
        int timeMs, order, row;
    };
    std::vector<Block> blocks;
    long clipped = 0;
    long frames = 0;
};

// Blocks until the clock passes 112000 ms, the end of the show.
Render renderShow()
{
    Render render;
    resetSegmentCursor();
    setMemoryFileSource(nullptr, 0);
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    Song* song = loadSong(synthSampleCallback);
    EXPECT_TRUE(song);
    if (!song || !startOfflineRender(song, 44100)) {
        freeSong(song);
        return render;
    }
    SongBlock block{};
    while (renderNextBlock(&block) && render.frames < 130L * 44100) {
        for (int i = 0; i < 2 * block.frames; ++i)
            if (block.pcm[i] == 32767 || block.pcm[i] == -32768) ++render.clipped;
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

}   // namespace
