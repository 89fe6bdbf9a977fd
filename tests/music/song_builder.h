// Songs built in code for the player's tests, allocated as the loader
// allocates them (so freeSong releases them), with the loop guard point.
#pragma once

#include "music/music_local.h"

#include <vector>

using namespace music;

struct TestSample {
    std::vector<int16_t> frames;
    uint8_t loopMode = LoopNone;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;      // 0 with LoopNone: the whole sample
    uint8_t volume = 64;
    int8_t finetune = 0;
    int panning = 128;
    int8_t relativeNote = 0;
};

struct TestInstrument {
    std::vector<TestSample> samples;
    std::vector<uint8_t> sampleMap;   // empty: every note plays sample 0
    uint16_t fadeout = 0;             // as stored in the instrument (already doubled)
};

struct TestCell {
    int pattern;
    int row;
    int channel;
    PatternCell cell;
};

struct TestSong {
    int channels = 4;
    int speed = 3;
    int bpm = 125;
    uint16_t flags = 1;
    std::vector<uint8_t> orders = {0};
    int patterns = 1;
    std::vector<TestCell> cells;
    std::vector<TestInstrument> instruments;
};

Song* buildSong(const TestSong& desc);

// A sample of `frames` frames, every one `value`.
TestSample constantSample(int frames, int16_t value);


// One sample record as the loader builds it; release with freeTestSample.
Sample* buildTestSample(const TestSample& desc);
void freeTestSample(Sample* sample);

// A built song reset for playback as playSong resets it (offline: no device,
// no thread), released when it goes out of scope.
struct PlayingSong {
    Song* song;
    explicit PlayingSong(const TestSong& desc, int sampleRate = 44100);
    ~PlayingSong();
    PlayingSong(const PlayingSong&) = delete;
    PlayingSong& operator=(const PlayingSong&) = delete;
    void ticks(int count);   // runs the sequencer `count` ticks
};

// Output settings for 44100 Hz and an empty voice table.
void resetPlayer(int sampleRate = 44100);

// 32.32 step of a sample frequency at 44100 Hz.
uint64_t stepFor(int64_t frequency, int sampleRate = 44100);
