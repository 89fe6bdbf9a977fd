// Row 3 of the show's first pattern through the sequencer, shared by the
// embedded song's test and the song built in code to match it: channel 7
// takes its pan from effect 8 on row 0, then starts E-4 on the idle slot 7 on
// row 3, and its volume and pan hold still for the rest of that row.
#pragma once

#include "music/music_local.h"

#include <gtest/gtest.h>

#include <functional>

using namespace music;

// Plays `song` (started for offline rendering at 44100 Hz) from its first tick
// to the end of row 3; `atRowThree` adds the checks of one song right after
// row 3's first tick.
inline void expectRowThreeStartsThePadEchoOnSlotSeven(Song* song, const std::function<void()>& atRowThree)
{
    EXPECT_EQ(song->tickFrames, 848);
    song->tickRoutine(song);
    EXPECT_EQ(channels[7].pan, 0x50);
    for (int tick = 1; tick < 9; ++tick) song->tickRoutine(song);
    EXPECT_EQ(voices[7].sample, nullptr) << "slot 7 is idle before row 3";

    song->tickRoutine(song);
    ASSERT_EQ(song->row, 3);
    EXPECT_EQ(channels[7].realNote, 81);
    EXPECT_EQ(channels[7].period, 2510);
    EXPECT_EQ(channels[7].voice, &voices[7]);
    EXPECT_EQ(voices[7].step, (uint64_t(1) << 32) + 1115328015u);
    EXPECT_EQ(channels[7].volume, 18);
    EXPECT_EQ(channels[7].pan, 128) << "the instrument reset replaces the pan of row 0";
    EXPECT_EQ(voices[7].volume, 35);
    EXPECT_EQ(voices[7].leftVolume, 17);
    EXPECT_EQ(voices[7].rightVolume, 17);
    atRowThree();
    if (::testing::Test::HasFatalFailure()) return;

    for (int tick = 1; tick < 3; ++tick) {
        song->tickRoutine(song);
        const ChannelUpdates& u = channels[7].updates;
        EXPECT_FALSE(u.frequency || u.volume || u.pan || u.trigger) << "tick " << tick;
    }
}
