// The mixer on voices set up by hand: runs, loops, reflections, stops,
// ramps, sums and clipping, the three boundary mends, and the vectorised
// frame loop against the plain one.
#include "song_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr uint64_t One = uint64_t(1) << 32;

struct SampleDeleter {
    void operator()(Sample* s) const { freeTestSample(s); }
};
using SamplePtr = std::unique_ptr<Sample, SampleDeleter>;

SamplePtr makeSample(const TestSample& desc)
{
    return SamplePtr(buildTestSample(desc));
}

// Frame values 0, 100, 200, ...: the interpolated value tells the position.
TestSample rampSample(int frames, uint8_t loopMode = LoopNone, uint32_t loopStart = 0, uint32_t loopLength = 0)
{
    TestSample s;
    for (int i = 0; i < frames; ++i) s.frames.push_back(int16_t(i * 100));
    s.loopMode = loopMode;
    s.loopStart = loopStart;
    s.loopLength = loopLength;
    return s;
}

// A voice at its targets (no ramp to start).
Voice& startVoice(int slot, const Sample* sample, uint64_t step, int left, int right)
{
    Voice& v = voices[slot];
    v = Voice{};
    v.index = slot;
    v.sample = sample;
    v.step = step;
    v.direction = Forward;
    v.leftVolume = v.lastLeftVolume = left;
    v.rightVolume = v.lastRightVolume = right;
    v.leftLevel = left * 256;
    v.rightLevel = right * 256;
    return v;
}

// A one-channel song whose first row plays `note` on `sample`: the mixer's
// boundary cases as a module reaches them.
TestSong oneNote(const TestSample& sample, uint8_t note)
{
    TestSong desc;
    desc.channels = 1;
    desc.instruments.push_back({{sample}, {}, 0});
    desc.cells = {{0, 0, 0, PatternCell{note, 1, 0, 0, 0}}};
    return desc;
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override { resetPlayer(); }
};

}  // namespace

TEST_F(Mixer, AnEmptySampleStopsWithoutOutput)
{
    startVoice(0, &emptySample, One, 127, 127);
    std::vector<float> mix(2 * 64, 0.0f);
    mixVoices(mix.data(), 64);
    EXPECT_EQ(voices[0].sample, nullptr);
    EXPECT_EQ(voices[0].position, 0u);
    for (float f : mix) ASSERT_EQ(f, 0.0f);
}

TEST_F(Mixer, AnUnloopedSampleEndingMidRequest)
{
    SamplePtr s = makeSample(constantSample(100, 1000));
    startVoice(0, s.get(), One, 255, 0);   // gain 1 on the left
    std::vector<float> mix(2 * 150, 0.0f);
    mixVoices(mix.data(), 150);
    for (int j = 0; j < 99; ++j) ASSERT_EQ(mix[2 * j], 1000.0f) << j;
    EXPECT_EQ(mix[2 * 99], 1000.0f) << "the last frame interpolates towards the slack only at t = 0";
    for (int j = 100; j < 150; ++j) ASSERT_EQ(mix[2 * j], 0.0f) << j;
    EXPECT_EQ(voices[0].sample, nullptr);

    std::vector<float> again(2 * 16, 7.0f);
    mixVoices(again.data(), 16);
    for (float f : again) ASSERT_EQ(f, 7.0f) << "the next request skips the stopped voice";
}

TEST_F(Mixer, ForwardLoopShorterThanAStep)
{
    // Loop of 2 frames at 4..5, step 3.25: every run wraps by repeated subtraction.
    SamplePtr s = makeSample(rampSample(8, LoopForward, 4, 2));
    const uint64_t step = 3 * One + One / 4;
    startVoice(0, s.get(), step, 255, 255);
    std::vector<float> mix(2 * 40, 0.0f);
    mixVoices(mix.data(), 40);
    // Without the cuts of the boundary arithmetic the position would be
    // 4 + ((40 x 3.25 - 4) mod 2) = 4 + 0 = 4 exactly.
    EXPECT_EQ(voices[0].position, 4 * One);
    EXPECT_NE(voices[0].sample, nullptr);
    for (int j = 0; j < 40; ++j) {
        // Every frame read lies inside the loop (or before it, in the first two frames).
        ASSERT_GE(mix[2 * j], 0.0f);
        ASSERT_LE(mix[2 * j], 500.0f) << j;
    }
}

TEST_F(Mixer, PingPongReflectsAsOftenAsNeeded)
{
    // Loop 4..6 (2 frames), step 5: the position leaves the loop by more
    // than its length and reflects about the end, the start and the end again.
    SamplePtr s = makeSample(rampSample(6, LoopPingPong, 4, 2));
    startVoice(0, s.get(), 5 * One, 255, 255);
    const struct {
        uint64_t position;
        int direction;
    } afterFrame[] = {
        {5 * One, Forward},            // 0 -> 5
        {6 * One - 1, Backward},       // 10 -> 2 - e -> 6 -> 6 - e
        {5 * One - 1, Backward},       // 1 - e -> 7 -> 5 - e
        {4 * One, Forward},            // -e (below frame 0) -> 8 -> 4 - e -> 4
    };
    std::vector<float> mix(2, 0.0f);
    for (const auto& want : afterFrame) {
        mixVoices(mix.data(), 1);
        EXPECT_EQ(voices[0].position, want.position);
        EXPECT_EQ(voices[0].direction, want.direction);
    }
    for (int j = 0; j < 200; ++j) {
        mixVoices(mix.data(), 1);
        ASSERT_GE(voices[0].position, 4 * One) << j;
        ASSERT_LT(voices[0].position, 6 * One) << j;
    }
}

TEST_F(Mixer, PingPongMirrorsAboutTheLoopEnd)
{
    // Step 1.5 over the loop 2..6 of frames 0, 100, ...: 0 1.5 3 4.5, back 6-e 4.5-e 3-e, on 2.5 4 5.5.
    SamplePtr s = makeSample(rampSample(8, LoopPingPong, 2, 4));
    startVoice(0, s.get(), One + One / 2, 255, 0);
    std::vector<float> mix(2 * 10, 0.0f);
    mixVoices(mix.data(), 10);
    const float expected[] = {0, 150, 300, 450, 500, 450, 300, 250, 400, 500};
    // 6 - e and 5.5 read towards the guard point (a copy of frame 5): 500;
    // 1.5 - e reflects about the start to 2.5.
    for (int j = 0; j < 10; ++j) EXPECT_NEAR(mix[2 * j], expected[j], 0.01f) << "frame " << j;
}

TEST_F(Mixer, RampsFromTheLevelReached)
{
    SamplePtr s = makeSample(constantSample(10000, 10000));
    Voice& v = startVoice(0, s.get(), One, 0, 0);
    std::vector<float> mix(2 * 512, 0.0f);

    v.leftVolume = 127;
    mixVoices(mix.data(), 64);
    EXPECT_EQ(v.rampFramesLeft, 64);
    EXPECT_NEAR(v.leftLevel, 127 * 128, 2);

    // A new target mid-ramp: a new ramp of 128 frames from the level reached.
    v.leftVolume = 0;
    mixVoices(mix.data(), 32);
    EXPECT_EQ(v.rampFramesLeft, 96);
    mixVoices(mix.data(), 96);
    EXPECT_EQ(v.rampFramesLeft, 0);
    EXPECT_EQ(v.leftLevel, 0);

    // Targets equal to the integer levels end a ramp at once.
    v.leftVolume = 50;
    mixVoices(mix.data(), 10);
    v.leftVolume = v.leftLevel >> 8;
    mixVoices(mix.data(), 1);
    EXPECT_EQ(v.rampFramesLeft, 0);
    EXPECT_EQ(v.leftLevel, v.leftVolume * 256);
}

TEST_F(Mixer, FullScaleVoicesAddAndClip)
{
    SamplePtr high = makeSample(constantSample(1000, 32767));
    SamplePtr low = makeSample(constantSample(1000, -32768));
    const struct {
        int voices;
        const Sample* sample;
        int lowest, highest;   // each side, after conversion
    } cases[] = {
        {2, high.get(), 15900, 16300},   // volume 127 centred: 63 of 255 a side, twice
        {5, high.get(), 32767, 32767},
        {5, low.get(), -32768, -32768},
    };
    for (const auto& c : cases) {
        resetPlayer();
        for (int i = 0; i < c.voices; ++i) {
            // As the sequencer derives them: volume 127, pan 128.
            startVoice(i, c.sample, One, 127 * 128 / 255, 127 * 127 / 255);
        }
        std::vector<float> mix(2 * 32, 0.0f);
        mixVoices(mix.data(), 32);
        std::vector<int16_t> pcm(2 * 32);
        floatToPcm16(pcm.data(), mix.data(), 32);
        for (int16_t v : pcm) {
            ASSERT_GE(v, c.lowest) << c.voices << " voices";
            ASSERT_LE(v, c.highest) << c.voices << " voices";
        }
        EXPECT_EQ(pcm[0], pcm[1]) << "centred";
    }
}

TEST(FloatToPcm16, RoundsToEvenAndClamps)
{
    const float in[] = {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, 0.49f, 32766.5f, 32767.4f, 40000.0f, -32768.4f, -1e10f, 1e10f};
    const int16_t want[] = {0, 2, 2, 0, -2, 0, 32766, 32767, 32767, -32768, -32768, 32767};
    int16_t out[12];
    floatToPcm16(out, in, 6);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], want[i]) << in[i];

    int16_t untouched[2] = {5, 5};
    floatToPcm16(untouched, in, 0);
    floatToPcm16(untouched, nullptr, 1);
    floatToPcm16(nullptr, in, 1);
    EXPECT_EQ(untouched[0], 5);
    EXPECT_EQ(untouched[1], 5);
}

TEST(FloatToPcm16, TheVectorLoopGivesThePlainLoopsIntegers)
{
    std::mt19937 random(3);
    std::vector<float> in;
    for (int i = 0; i < 4000; ++i) {
        const int kind = i % 4;
        const float wide = std::uniform_real_distribution<float>(-50000.0f, 50000.0f)(random);
        const float tie = float(std::uniform_int_distribution<int>(-33000, 33000)(random)) + 0.5f;
        in.push_back(kind == 0 ? wide : kind == 1 ? tie : kind == 2 ? std::nearbyint(wide) : wide / 1000.0f);
    }
    in.push_back(-0.0f);
    in.push_back(0.5f);
    // Counts that leave every loop its share: sixteen, eight and single values.
    for (const int frames : {2001, 2000, 1996, 1995, 12, 4, 3, 1}) {
        std::vector<int16_t> fast(in.size(), 1), plain(in.size(), 1);
        floatToPcm16(fast.data(), in.data() + in.size() - 2 * size_t(frames), frames);
        floatToPcm16Reference(plain.data(), in.data() + in.size() - 2 * size_t(frames), frames);
        EXPECT_EQ(fast, plain) << frames << " frames";
    }
}

// ---- the three boundary mends --------------------------------------------

TEST_F(Mixer, AOneFrameLoopAtAnAwkwardRateKeepsPlaying)
{
    // Note 96 with relative note 12 is real note 107: 252595 Hz. After about
    // 180 frames of a 1-frame loop the distance to the loop end falls below
    // 2^-24 and the 24-bit cut makes the count 0.
    TestSample loop = rampSample(8, LoopForward, 4, 1);
    loop.relativeNote = 12;
    PlayingSong playing(oneNote(loop, 96));
    playing.ticks(1);
    ASSERT_EQ(voices[0].step, stepFor(252595));

    // The fixture does reach a distance below 2^-24 frames within the loop.
    uint64_t position = 0;
    bool tiny = false;
    for (int j = 0; j < 400; ++j) {
        position += voices[0].step;
        while (position >= 5 * One) position -= One;
        if (5 * One - position < 256) tiny = true;
    }
    ASSERT_TRUE(tiny);

    std::vector<float> mix(2 * 400, 0.0f);
    mixVoices(mix.data(), 400);
    EXPECT_NE(voices[0].sample, nullptr);
    EXPECT_GE(voices[0].position, 4 * One);
    EXPECT_LT(voices[0].position, 5 * One);
    // Past the fade-in every frame reads the looped frame (400) at gain 63 / 255.
    for (int j = 128; j < 400; ++j) ASSERT_NEAR(mix[2 * j], 400.0f * 63 / 255, 0.01f) << j;
}

TEST_F(Mixer, ABackwardRunToFrameZeroNeverReadsBeforeTheSample)
{
    // Step 1 + 255 / 2^32 and a distance one unit short of two steps: cut to
    // 24 fractional bits the count is 3, whose last read would be at -2^-32.
    SamplePtr s = makeSample(rampSample(16, LoopPingPong, 0, 16));
    const uint64_t step = One + 255;
    Voice& v = startVoice(0, s.get(), step, 255, 0);
    v.direction = Backward;
    v.position = 2 * step - 1;
    std::vector<float> mix(2 * 8, 0.0f);
    mixVoices(mix.data(), 8);
    // Frames at 2 - e and 1 - e, then reflected at frame 0 and running forward.
    EXPECT_NEAR(mix[0], 200.0f, 0.01f);
    EXPECT_NEAR(mix[2], 100.0f, 0.01f);
    EXPECT_NEAR(mix[4], 0.0f, 0.01f);
    EXPECT_NEAR(mix[6], 100.0f, 0.01f);
    EXPECT_EQ(v.direction, Forward);
    EXPECT_LT(v.position, 16 * One);
}

TEST_F(Mixer, StepsOf256FramesOrMoreStopTheVoice)
{
    // Note 96 with relative note 127: real note 222, about 194 MHz.
    TestSample tone = rampSample(64, LoopForward, 0, 64);
    tone.relativeNote = 127;
    PlayingSong playing(oneNote(tone, 96));
    playing.ticks(1);
    ASSERT_GE(voices[0].step, 256 * One);
    std::vector<float> mix(2 * 64, 0.0f);
    mixVoices(mix.data(), 64);
    EXPECT_EQ(voices[0].sample, nullptr);
    for (float f : mix) ASSERT_EQ(f, 0.0f);
}

TEST_F(Mixer, PingPongLoopsAtFrameZeroKeepPlayingInsideTheSample)
{
    const struct {
        const char* name;
        uint32_t loopLength;
        int8_t relativeNote, finetune;
        uint8_t note;
        int64_t frequency;
        int frames;   // asked for in one request
    } cases[] = {
        // Period 7744, 493 Hz: a backward run of 627 frames comes about whose
        // count, cut to 24 fractional bits, is one too many; its last frame
        // would lie before frame 0.
        {"a backward count one too many", 7, 0, -128, 1, 493, 4000},
        // Real note 119, period 89: a step of exactly 11.2 frames reflects
        // about the end to 11.2 - e and then lands on frame 0 itself going
        // back, a run of no frames that reaches the start and must turn it.
        {"a backward run ending on the start itself", 2, 24, -50, 96, 493920, 64},
    };
    for (const auto& c : cases) {
        resetPlayer();
        TestSample loop = rampSample(8, LoopPingPong, 0, c.loopLength);
        loop.relativeNote = c.relativeNote;
        loop.finetune = c.finetune;
        PlayingSong playing(oneNote(loop, c.note));
        playing.ticks(1);
        ASSERT_EQ(voices[0].step, stepFor(c.frequency)) << c.name;

        std::vector<float> mix(2 * size_t(c.frames), 0.0f);
        mixVoices(mix.data(), c.frames);
        EXPECT_NE(voices[0].sample, nullptr) << c.name;
        EXPECT_LT(voices[0].position, c.loopLength * One) << c.name;
        // Frame k holds 100 k; the loop's frames at gain 63 / 255.
        const float loudest = float(100 * (c.loopLength - 1)) * 63 / 255 + 0.01f;
        for (int j = 0; j < c.frames; ++j) {
            ASSERT_GE(mix[2 * j], 0.0f) << c.name << ", frame " << j;
            ASSERT_LE(mix[2 * j], loudest) << c.name << ", frame " << j;
        }
    }
}

// ---- vectorised against plain --------------------------------------------

TEST(MixRun, TheVectorisedRunGivesThePlainRunsFloats)
{
    if (!fastMixAvailable()) GTEST_SKIP() << "no AVX2 here: both paths are the plain loop";
    std::mt19937 random(11);
    const uint64_t steps[] = {One / 3 + 77,       One,          One + 123456789,    One * 15 / 8,      2 * One - 1,
                              2 * One + One / 2,  6 * One - 3,  7 * One + 1288490188, 17 * One + One / 4, 256 * One - 1};
    const int lengths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 64, 128, 884};
    for (const uint64_t step : steps) {
        for (const int frames : lengths) {
            for (const bool backward : {false, true}) {
                for (const bool ramping : {false, true}) {
                    if (ramping && frames > 128) continue;   // ramps are never longer
                    // A sample just long enough: the run's last frame is its last, so a
                    // read of any frame past the run leaves the buffer.
                    const uint32_t fraction = uint32_t(random());
                    const uint64_t travel = uint64_t(frames - 1) * step + fraction;
                    const uint32_t length = uint32_t(travel >> 32) + 1;
                    TestSample desc;
                    for (uint32_t i = 0; i < length; ++i)
                        desc.frames.push_back(int16_t(std::uniform_int_distribution<int>(-32768, 32767)(random)));
                    SamplePtr sample = makeSample(desc);

                    MixRun run{};
                    run.data = sample->data;
                    run.bufferFrames = length + 8;
                    run.step = step;
                    run.backward = backward;
                    run.frames = frames;
                    // Forward from frame 0, or backward from the last frame down to frame 0.
                    run.position = backward ? (uint64_t(length - 1) << 32) + (uint64_t(1) << 32) - 1 - fraction : fraction;
                    run.leftGain = 0.3f;
                    run.rightGain = 0.7f;
                    run.ramping = ramping;
                    run.leftRampStep = 0.0031f;
                    run.rightRampStep = -0.0047f;

                    // The run's frames and a few floats either side, which must stay as they are.
                    std::vector<float> fast(2 * size_t(frames) + 32), plain;
                    for (float& f : fast) f = std::uniform_real_distribution<float>(-3000.0f, 3000.0f)(random);
                    plain = fast;
                    run.destination = fast.data() + 16;
                    const RunGains fastGains = mixRunFast(run);
                    run.destination = plain.data() + 16;
                    const RunGains plainGains = mixRunReference(run);

                    SCOPED_TRACE(testing::Message() << "step " << step << ", " << frames << " frames"
                                                    << (backward ? ", backward" : "") << (ramping ? ", ramping" : ""));
                    ASSERT_EQ(std::memcmp(fast.data(), plain.data(), fast.size() * sizeof(float)), 0);
                    ASSERT_EQ(std::memcmp(&fastGains, &plainGains, sizeof fastGains), 0);
                }
            }
        }
    }
}

TEST_F(Mixer, TheVectorisedLoopGivesThePlainLoopsFloats)
{
    if (!fastMixAvailable()) GTEST_SKIP() << "no AVX2 here: both paths are the plain loop";
    std::mt19937 random(7);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<SamplePtr> samples;
    for (int k = 0; k < 12; ++k) {
        TestSample desc;
        const int length = uniform(1, 3000);
        for (int i = 0; i < length; ++i) desc.frames.push_back(int16_t(uniform(-32768, 32767)));
        desc.loopMode = uint8_t(1 << uniform(0, 2));
        desc.loopStart = uint32_t(uniform(0, length - 1));
        desc.loopLength = uint32_t(uniform(1, length - int(desc.loopStart)));
        samples.push_back(makeSample(desc));
    }
    for (int round = 0; round < 40; ++round) {
        resetPlayer();
        for (int slot = 0; slot < MixedVoiceSlots; slot += uniform(1, 4)) {
            const Sample* s = samples[size_t(uniform(0, 11))].get();
            Voice& v = startVoice(slot, s, uint64_t(uniform(1, 24)) * One / 3 + uint64_t(uniform(0, 1 << 30)),
                                  uniform(0, 127), uniform(0, 127));
            v.position = uint64_t(uniform(0, int(s->loopStart))) * One + uint64_t(uniform(0, 1 << 30));
            v.leftLevel = uniform(0, 127) * 256 + uniform(0, 255);   // a ramp in progress, or one to come
            if (uniform(0, 1)) v.rampFramesLeft = uniform(1, 128);
        }
        std::vector<int> pieces;
        for (int done = 0; done < 884;) {
            pieces.push_back(std::min(uniform(1, 300), 884 - done));
            done += pieces.back();
        }
        Voice before[VoiceSlots];
        std::memcpy(before, voices, sizeof voices);

        std::vector<float> fast(2 * 884, 1.0f);
        for (int done = 0; int n : pieces) {
            mixVoices(fast.data() + 2 * done, n);
            done += n;
        }
        Voice afterFast[VoiceSlots];
        std::memcpy(afterFast, voices, sizeof voices);

        std::memcpy(voices, before, sizeof voices);
        std::vector<float> plain(2 * 884, 1.0f);
        for (int done = 0; int n : pieces) {
            mixVoicesReference(plain.data() + 2 * done, n);
            done += n;
        }
        ASSERT_EQ(std::memcmp(fast.data(), plain.data(), plain.size() * sizeof(float)), 0) << "round " << round;
        for (int i = 0; i < MixedVoiceSlots; ++i) {
            ASSERT_EQ(afterFast[i].sample, voices[i].sample) << i;
            ASSERT_EQ(afterFast[i].position, voices[i].position) << i;
            ASSERT_EQ(afterFast[i].direction, voices[i].direction) << i;
            ASSERT_EQ(afterFast[i].leftLevel, voices[i].leftLevel) << i;
            ASSERT_EQ(afterFast[i].rampFramesLeft, voices[i].rampFramesLeft) << i;
        }
    }
}
