// The song analysis behind song-stats: its meters on signals whose figures
// are known, and stems that add up to the whole mix.
#include "music/music.h"
#include "tools/tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

int cmdSongStats(int argc, char** argv);

namespace {

struct SongDeleter {
    void operator()(Song* s) const { freeSong(s); }
};

// `seconds` of audio in 884-frame blocks whose clock runs 20 ms a block,
// each frame `signal(t)` on the left and `right(t)` on the right.
template <typename Left, typename Right>
SongPcm synthetic(double seconds, Left left, Right right)
{
    SongPcm pcm;
    pcm.blockFrames = 884;
    const long blocks = long(seconds * SongPcm::Rate / 884);
    for (long b = 0; b < blocks; ++b) {
        for (int f = 0; f < 884; ++f) {
            const double t = double(b * 884 + f) / SongPcm::Rate;
            pcm.pcm.push_back(int16_t(std::lround(left(t))));
            pcm.pcm.push_back(int16_t(std::lround(right(t))));
        }
        pcm.blocks.push_back({int(20 * (b + 1)), int(b / 100), int(b % 64)});
    }
    return pcm;
}

TEST(SongStats, MetersReadKnownSignals)
{
    const double twoPi = 2 * M_PI;
    // Equal parts of 5 Hz and 500 Hz: half the energy below 20 Hz. The left
    // side is 6 dB louder; a 100 ms hole at 30 s; a DC step of +1 % in the
    // first 10 s; the level doubles at the clock's 24000 ms.
    auto tone = [&](double t) {
        double v = 8000 * std::sin(twoPi * 5 * t) + 8000 * std::sin(twoPi * 500 * t);
        if (t >= 30.0 && t < 30.1) v = 0;
        if (t >= 24.0 && t < 27.0) v *= 2;
        return v + (t < 10 ? 327.68 : 0);
    };
    const SongPcm pcm = synthetic(40.0, tone, [&](double t) { return tone(t) / 2; });
    const SongStats stats = analyseSongPcm(pcm);

    EXPECT_NEAR(stats.below20HzDb, -3.0, 0.2);
    EXPECT_NEAR(stats.balanceDb, 6.02, 0.05);
    EXPECT_LT(stats.quietest.db, -80.0) << "the hole";
    EXPECT_NEAR(stats.quietest.audioSeconds, 30.0, 0.06);
    ASSERT_EQ(stats.dc.size(), 4u);
    EXPECT_NEAR(stats.dc[0].leftPercent, 1.0, 0.02);
    EXPECT_NEAR(stats.dc[0].rightPercent, 0.5, 0.02);
    EXPECT_NEAR(stats.dc[1].leftPercent, 0.0, 0.02);
    EXPECT_NEAR(stats.worstDcPercent, 1.0, 0.02);
    bool sawDrop = false;
    for (const SongStats::Cut& c : stats.cuts) {
        if (c.ms != 24000) continue;
        sawDrop = true;
        EXPECT_NEAR(c.afterDb - c.beforeDb, 6.02, 0.3);
    }
    EXPECT_TRUE(sawDrop);
    // 16000 of 32768 at the loudest: -6.2 dBFS, nothing clipped.
    EXPECT_NEAR(stats.peakDb, 20 * std::log10(32000.0 / 32768), 0.1);
    EXPECT_EQ(stats.clippedSamples, 0);
}

TEST(SongStats, StemsAddUpToTheWholeMix)
{
    // The first 3 s of the song: its title chord and pulse.
    constexpr int EndMs = 3000;
    SongPcm whole, parts[2];
    {
        std::unique_ptr<Song, SongDeleter> song(loadEmbeddedSong());
        ASSERT_TRUE(song);
        ASSERT_TRUE(renderSongPcm(song.get(), EndMs, 1000, &whole));
    }
    const uint64_t someChannels = 0x00F3;
    SongStem stems[2];
    stems[0].channels = someChannels;
    stems[1].channels = ~someChannels;
    for (int s = 0; s < 2; ++s) {
        std::unique_ptr<Song, SongDeleter> song(loadEmbeddedSong());
        ASSERT_TRUE(song);
        keepSongStem(song.get(), stems[s]);
        ASSERT_TRUE(renderSongPcm(song.get(), EndMs, 1000, &parts[s]));
        ASSERT_EQ(parts[s].pcm.size(), whole.pcm.size());
    }
    long audible[2] = {0, 0};
    for (size_t i = 0; i < whole.pcm.size(); ++i) {
        // Each stem is rounded to 16 bits on its own: within one step per stem.
        ASSERT_NEAR(parts[0].pcm[i] + parts[1].pcm[i], whole.pcm[i], 2) << "sample " << i;
        for (int s = 0; s < 2; ++s) audible[s] += std::abs(parts[s].pcm[i]) > 100;
    }
    EXPECT_GT(audible[0], 1000);
    EXPECT_GT(audible[1], 1000);

    // An instrument's stem holds that instrument alone: the pad (3) does not sound in a bell stem.
    SongStem bells;
    bells.instruments = uint64_t(1) << 9;
    std::unique_ptr<Song, SongDeleter> song(loadEmbeddedSong());
    ASSERT_TRUE(song);
    keepSongStem(song.get(), bells);
    for (int i = 0; i < song->instrumentCount; ++i) {
        const Sample* sample = song->instruments[i].samples[0];
        bool silent = true;
        for (uint32_t n = 0; n < sample->length; ++n) silent = silent && sample->data[n] == 0;
        EXPECT_EQ(silent, i != 9) << "instrument " << i;
    }
}

TEST(SongStats, IndexListsAndArguments)
{
    uint64_t mask = 0;
    EXPECT_TRUE(parseIndexList("0,3,15", 16, &mask));
    EXPECT_EQ(mask, 0x8009u);
    for (const char* bad : {"", "16", "-1", "1,,2", "a", "1,"}) EXPECT_FALSE(parseIndexList(bad, 16, &mask)) << bad;

    std::vector<std::string> args = {"--channels", "40"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_EQ(cmdSongStats(int(argv.size()), argv.data()), 2);
}

}  // namespace
