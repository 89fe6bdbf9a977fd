// The song's mix held to what its arrangement was made for: headroom, no
// gap from the first scene to the final chord, little energy below 20 Hz
// and DC (the pad's slow oscillator cancelled by its pairs), drops that
// stand out from the bar before them, and a lead and bell in the middle.
// Measured with the same analysis as `selvatrix-tool song-stats`.
#include "music/music.h"
#include "tools/tool.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct SongDeleter {
    void operator()(Song* s) const { freeSong(s); }
};

constexpr int EndMs = 112000;

SongStats measure(const SongStem& stem)
{
    std::unique_ptr<Song, SongDeleter> song(loadEmbeddedSong());
    EXPECT_TRUE(song);
    if (!song) return {};
    keepSongStem(song.get(), stem);
    SongPcm pcm;
    EXPECT_TRUE(renderSongPcm(song.get(), EndMs, 130L * 50, &pcm));
    return analyseSongPcm(pcm);
}

const SongStats& wholeMix()
{
    static const SongStats stats = measure(SongStem{});
    return stats;
}

TEST(SongMix, HeadroomAndNoClipping)
{
    EXPECT_LE(wholeMix().peakDb, -1.0);
    EXPECT_EQ(wholeMix().clippedSamples, 0);
}

TEST(SongMix, NoGapFromTheFirstSceneToTheFinalChord)
{
    const SongStats& s = wholeMix();
    EXPECT_GT(s.finalChordMs, 100000);
    EXPECT_GE(s.quietest.db, -45.0) << "50 ms at audio " << s.quietest.audioSeconds << " s, clock "
                                    << s.quietest.clockMs;
}

TEST(SongMix, LittleEnergyBelow20HzAndNoDcOffset)
{
    const SongStats& s = wholeMix();
    EXPECT_LE(s.below20HzDb, -14.0);
    for (const SongStats::Dc& d : s.dc) {
        EXPECT_LE(std::abs(d.leftPercent), 0.6) << "the 10 s from " << d.fromSeconds << " s, left";
        EXPECT_LE(std::abs(d.rightPercent), 0.6) << "the 10 s from " << d.fromSeconds << " s, right";
    }
}

TEST(SongMix, TheDropsStandOutFromTheBarBefore)
{
    int drops = 0;
    for (const SongStats::Cut& c : wholeMix().cuts) {
        if (c.ms != 24000 && c.ms != 74000) continue;
        ++drops;
        EXPECT_GE(c.afterDb - c.beforeDb, 4.0) << c.name << ": " << c.beforeDb << " -> " << c.afterDb << " dBFS";
    }
    EXPECT_EQ(drops, 2);
}

TEST(SongMix, LeadAndBellsSitInTheMiddle)
{
    for (int instrument : {6, 9}) {
        SongStem stem;
        stem.instruments = uint64_t(1) << instrument;
        const SongStats s = measure(stem);
        EXPECT_GT(s.rmsDb, -45.0) << "instrument " << instrument << " is heard";
        EXPECT_NEAR(s.balanceDb, 0.0, 1.0) << "instrument " << instrument << ", left against right";
    }
}

}  // namespace
