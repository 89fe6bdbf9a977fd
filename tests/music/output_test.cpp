// The output: the song clock's figures, the pre-fill, the audio thread
// refilling what the device has played (on a device whose position the test
// sets), stopping and releasing, and the null output where no device opens.
#include "platform/platform.h"
#include "song_builder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::atomic<uint64_t> fakePosition;
std::atomic<int> fakeOpens, fakeCloses, fakeStarts;
bool fakeRefuses;
const int16_t* fakeRing;
int fakeRingBytes;

bool fakeOpen(int) { ++fakeOpens; return !fakeRefuses; }
void fakeStart(const int16_t* ring, int bytes) { ++fakeStarts; fakeRing = ring; fakeRingBytes = bytes; }
void fakePublish() {}
uint64_t fakeGetPosition() { return fakePosition.load(); }
void fakeReset() { fakePosition.store(0); }
void fakeClose() { ++fakeCloses; }

class Output : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = soundDevice;
        soundDevice = SoundDevice{fakeOpen, fakeStart, fakePublish, fakeGetPosition, fakeReset, fakeClose};
        fakePosition = 0;
        fakeOpens = fakeCloses = fakeStarts = 0;
        fakeRefuses = false;
        fakeRing = nullptr;
    }
    void TearDown() override
    {
        closeOutput();
        soundDevice = saved;
    }
    SoundDevice saved;
};

// Something to hear: a note every 8 rows on two channels, 130 BPM, speed 3.
TestSong tune()
{
    TestSong desc;
    desc.channels = 2;
    desc.speed = 3;
    desc.bpm = 130;
    TestSample s;
    for (int i = 0; i < 3000; ++i) s.frames.push_back(int16_t((i * 37) % 20000 - 10000));
    s.loopMode = LoopForward;
    s.loopStart = 1000;
    s.loopLength = 2000;
    desc.instruments.push_back({{s}, {}, 0});
    for (int r = 0; r < 64; r += 8) {
        desc.cells.push_back({0, r, 0, PatternCell{uint8_t(49 + r / 8), 1, 0, 0, 0}});
        desc.cells.push_back({0, r + 4, 1, PatternCell{61, 1, 0x30, 0x08, uint8_t(r * 4)}});
    }
    return desc;
}

bool waitFor(int ms, bool (*condition)(const Song*), const Song* song)
{
    for (int waited = 0; waited < ms; waited += 5) {
        if (condition(song)) return true;
        platformSleep(5);
    }
    return condition(song);
}

}  // namespace

TEST_F(Output, TheClockGains19MillisecondsPerBlockAt130Bpm)
{
    TestSong desc = tune();
    PlayingSong playing(desc);
    SongBlock block{};
    for (int k = 0; k < 100; ++k) {
        ASSERT_TRUE(renderNextBlock(&block));
        ASSERT_EQ(block.frames, 884);
        ASSERT_EQ(block.timeMs, 19 * (k + 1)) << "block " << k;
    }
    EXPECT_EQ(playing.song->timeMs, 1900);
}

TEST_F(Output, ATempoChangeTakesItsLengthAtOnce)
{
    TestSong desc = tune();
    desc.cells.push_back({0, 0, 1, PatternCell{0, 0, 0, 0x0F, 0x20}});
    PlayingSong playing(desc);
    SongBlock block{};
    ASSERT_TRUE(renderNextBlock(&block));
    EXPECT_EQ(playing.song->tickFrames, 3445);
    EXPECT_EQ(playing.song->tickFramesLeft, 3445 - 884);
    EXPECT_EQ(block.timeMs, 20) << "one piece of 884 frames";
}

TEST_F(Output, PlaySongPrefillsTheRingAndTheClockReadsTheFirstBlock)
{
    ASSERT_TRUE(openOutput(44100));
    Song* song = buildSong(tune());
    ASSERT_TRUE(playSong(song));
    EXPECT_EQ(fakeStarts, 1);
    EXPECT_EQ(fakeRingBytes, 353600);
    EXPECT_EQ(getSongTime(song), 19);
    EXPECT_EQ(song->timeMs, 1900) << "the device has not moved: the thread renders nothing";
    EXPECT_TRUE(stopSong(song));
    EXPECT_TRUE(stopSong(song)) << "twice releases nothing twice";
    EXPECT_EQ(getSongTime(song), 0) << "no timing ring any more";
    freeSong(song);
}

TEST_F(Output, TheThreadRefillsEveryBlockTheDeviceHasLeft)
{
    ASSERT_TRUE(openOutput(44100));
    Song* song = buildSong(tune());
    ASSERT_TRUE(playSong(song));
    // The thread wakes to find the device five blocks on: it renders them all in one go.
    fakePosition = 5 * 884 * 4 + 100;
    // playIndex moves on block by block while the thread renders: wait for the last.
    ASSERT_TRUE(waitFor(5000, [](const Song* s) { return getSongTime(s) == 19 * 6; }, song));
    platformSleep(20);
    EXPECT_EQ(getSongTime(song), 19 * 6) << "and no further than the device";
    const int order = getSongOrder(song), row = getSongRow(song);
    ASSERT_TRUE(stopSong(song));
    std::vector<int16_t> ring(fakeRing, fakeRing + fakeRingBytes / 2);

    // The same song offline: the refilled blocks 0..4 hold blocks 100..104.
    PlayingSong offline(tune());
    SongBlock block{};
    std::vector<int16_t> expected;
    for (int k = 0; k < 105; ++k) {
        ASSERT_TRUE(renderNextBlock(&block));
        if (k == 5) {
            EXPECT_EQ(order, block.order);
            EXPECT_EQ(row, block.row);
        }
        if (k >= 100) expected.insert(expected.end(), block.pcm, block.pcm + 2 * block.frames);
        if (k == 99) {
            // The untouched rest of the ring still holds the pre-fill: block 99 ends it.
            EXPECT_EQ(std::memcmp(block.pcm, ring.data() + 99 * 884 * 2, 884 * 4), 0);
        }
    }
    EXPECT_EQ(std::memcmp(expected.data(), ring.data(), expected.size() * 2), 0);
    bool sound = false;
    for (int16_t v : expected) sound = sound || v != 0;
    EXPECT_TRUE(sound);
    freeSong(song);
}

TEST_F(Output, OpenOutputRefusesWhatNoOutputCanServe)
{
    ASSERT_TRUE(openOutput(44100));
    EXPECT_FALSE(openOutput(100));
    EXPECT_EQ(fakeCloses, 1) << "the open device was closed first";
    fakeRefuses = true;
    EXPECT_FALSE(openOutput(44100));
    Song* song = buildSong(tune());
    EXPECT_FALSE(playSong(song)) << "nothing to play on";
    freeSong(song);
}

TEST_F(Output, NullSongs)
{
    EXPECT_EQ(getSongTime(nullptr), 0);
    EXPECT_EQ(getSongOrder(nullptr), 0);
    EXPECT_EQ(getSongRow(nullptr), 0);
    EXPECT_FALSE(playSong(nullptr));
    EXPECT_FALSE(stopSong(nullptr));
    freeSong(nullptr);
}

TEST(NullOutput, TheClockRunsWithoutASoundDevice)
{
    // Headless: the show's clock must still move on, silently.
    platformSoundForceNull(true);
    ASSERT_TRUE(openOutput(44100));
    EXPECT_TRUE(platformSoundIsNull());
    Song* song = buildSong(tune());
    ASSERT_TRUE(playSong(song));
    int last = getSongTime(song);
    EXPECT_EQ(last, 19);
    for (int waited = 0; waited < 5000 && getSongTime(song) < 150; waited += 5) {
        const int now = getSongTime(song);
        ASSERT_GE(now, last) << "never backwards";
        last = now;
        platformSleep(5);
    }
    EXPECT_GE(getSongTime(song), 150);
    freeSong(song);
    closeOutput();
    EXPECT_EQ(platformSoundPosition(), 0u) << "closed";
    platformSoundForceNull(false);
}

TEST(NullOutput, AProgramMayEndWhileTheMusicPlays)
{
    // The show returns from main without freeSong when it gets the quit
    // message: the live audio thread must not take the exit down with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platformSoundForceNull(true);
            openOutput(44100);
            playSong(buildSong(tune()));
            platformSleep(20);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
