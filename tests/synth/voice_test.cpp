// The voice: waveforms, the chain, the mix and the 16-bit conversion.
#include "support/support.h"
#include "synth/synth_fixture.h"

#include <cmath>
#include <cstdio>

TEST(SynthSamples, InstrumentsStartWithTheirFirstPoints)
{
    struct Case {
        int instrument;
        std::vector<int16_t> first;
    };
    const Case cases[] = {
        {0, {0, 827, 1654}},   // sine at 90 over 11025 points, unmodulated at first
        {9, {0, 1608, 3212}},  // sine at 700 over 44100 points
        {2, {-7888}},          // noise seeded 10: rand 71, level 140
    };
    for (const Case& c : cases) {
        const std::vector<int16_t> points = instrumentSample(c.instrument);
        for (size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(points[i], c.first[i]) << "instrument " << c.instrument << " point " << i;
    }
}

TEST(SynthSamples, CallbackWritesNoMoreThanAskedAndLeavesPatchlessInstrumentsSilent)
{
    // Ask instrument 9 for 100 points of its 44100: the rest of the buffer stays as given.
    std::vector<int16_t> buffer(200, 0x5555);
    synthSampleCallback(buffer.data(), 200, 16, 9, 0);
    EXPECT_EQ(buffer[2], 3212);
    EXPECT_NE(buffer[99], 0x5555);
    for (size_t i = 100; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x5555) << i;
    for (int instrument : {5, 7, 10, -1}) {
        std::vector<int16_t> silent(64, 0);
        synthSampleCallback(silent.data(), 128, 16, instrument, 0);
        for (int16_t v : silent) ASSERT_EQ(v, 0) << "instrument " << instrument;
    }
}

TEST(SynthSamples, ConversionScalesBy32267AndTruncates)
{
    const float mix[] = {1.0f, -1.0f, 0.5f, -0.5f, 0.25f, 0.0f};
    int16_t points[6];
    convertMix(mix, points, 6);
    const int16_t expected[] = {32267, -32267, 16133, -16133, 8066, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(points[i], expected[i]) << mix[i];
}

TEST(SynthWaveforms, SawAtRate900WrapsEvery222Or223Points)
{
    const std::vector<float> mix = renderText("osc0 wave=saw pitch=900\n", 3000);
    EXPECT_EQ(mix[0], 0.0f);
    std::vector<int> wraps;
    for (size_t n = 1; n < mix.size(); ++n)
        if (mix[n] > mix[n - 1]) wraps.push_back(int(n));
    ASSERT_GE(wraps.size(), 10u);
    for (size_t i = 1; i < wraps.size(); ++i) {
        const int period = wraps[i] - wraps[i - 1];
        EXPECT_TRUE(period == 222 || period == 223) << "wrap " << i << " after " << period;
    }
}

TEST(SynthWaveforms, TriangleAtRate10TurnsAfter5000ThenEvery10000Points)
{
    const std::vector<float> mix = renderText("osc0 wave=triangle pitch=10\n", 36000);
    std::vector<int> turns;
    for (size_t n = 1; n + 1 < mix.size(); ++n) {
        const float before = mix[n] - mix[n - 1], after = mix[n + 1] - mix[n];
        if ((before < 0) != (after < 0)) turns.push_back(int(n));
    }
    ASSERT_EQ(turns.size(), 4u);
    EXPECT_NEAR(turns[0], 5000, 2);
    for (size_t i = 1; i < turns.size(); ++i) EXPECT_NEAR(turns[i] - turns[i - 1], 10000, 2);
    EXPECT_NEAR(mix[turns[0]], -1.0f, 0.0005f);
    EXPECT_NEAR(mix[turns[1]], 1.0f, 0.0005f);
}

TEST(SynthWaveforms, NoiseIsTheSeededGeneratorScaledToPlusMinusOne)
{
    const std::vector<float> mix = renderText("osc0 wave=noise pitch=12345\n", 64);
    uint32_t state = 12345;
    for (size_t n = 0; n < mix.size(); ++n) {
        state = state * 214013u + 2531011u;
        const int w = int((state >> 16) & 0x7FFF) % 256;
        ASSERT_EQ(mix[n], float(w - 128) / 128.0f) << n;
    }
}

TEST(SynthWaveforms, SilentWaveformsAndZeroGainContributeNothing)
{
    for (const char* body : {"osc0 wave=4 pitch=300\n", "osc0 wave=7\n", "osc0 wave=noise gain=0 drive=40 fold=9\n"}) {
        const std::vector<float> mix = renderText(body, 500);
        for (float v : mix) ASSERT_EQ(v, 0.0f) << body;
    }
}

TEST(SynthMix, SumsAreClampedAndLaterOscillatorsAddToTheClampedValue)
{
    // Noise seeded 10 starts at -0.4453125; at gain 255 twice that is past -1.
    const std::vector<float> mix = renderText(
        "osc0 wave=noise gain=255 pitch=10\n"
        "osc1 wave=noise gain=255 pitch=10\n"
        "osc2 wave=noise invert=1 pitch=10\n",
        16);
    EXPECT_EQ(mix[0], -1.0f + 0.4453125f);
    for (float v : mix) {
        EXPECT_LE(v, 1.0f);
        EXPECT_GE(v, -1.0f);
    }
}

TEST(SynthMix, SecondSineStartsAtThePhaseTheFirstEndedAt)
{
    // A silent sine over 1000 points, then an audible one at the same rate,
    // matches the second half of one sine over 2000 points at twice the rate
    // (the same phase step: the length doubles and the rate doubles).
    const std::vector<float> pair = renderText("osc0 wave=sine level=0 pitch=37\nosc1 wave=sine pitch=37\n", 1000);
    const std::vector<float> single = renderText("osc0 wave=sine pitch=74\n", 2000);
    for (size_t n = 0; n < 1000; ++n) ASSERT_EQ(pair[n], single[1000 + n]) << n;
    EXPECT_NE(pair[0], 0.0f);
}

TEST(SynthChain, InvertNegatesEveryPoint)
{
    const std::vector<float> plain = renderText("osc0 wave=sine pitch=300 drive=7 fold=3\n", 400);
    const std::vector<float> inverted = renderText("osc0 wave=sine pitch=300 drive=7 fold=3 invert=1\n", 400);
    for (size_t n = 0; n < plain.size(); ++n) ASSERT_EQ(inverted[n], -plain[n]) << n;
}

TEST(SynthChain, ClipAndFoldStages)
{
    struct Case {
        int drive, fold;
        float x, expected;
    };
    // gain 128 (factor 1): drive 96 makes the clip factor 4, fold 32 the fold factor 2.
    const Case cases[] = {
        {0, 0, 0.5f, 0.5f},     // both stages off: gain alone
        {96, 0, 0.2f, 0.8f},    // clip below the limit
        {96, 0, 0.5f, 1.0f},    // clipped at +gain
        {96, 0, -0.3f, -1.0f},  // clipped at -gain
        {0, 32, 0.25f, 0.5f},   // fold below the limit
        {0, 32, 0.75f, 0.5f},   // 1.5 folds back to 0.5
        {0, 32, -1.75f, 0.5f},  // -3.5 folds to 1.5, then to 0.5
        {96, 32, 0.5f, 0.0f},   // clipped to 1, then folded from 2 back to 0
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = patchFromText(
            "osc0 wave=sine drive=" + std::to_string(c.drive) + " fold=" + std::to_string(c.fold) + "\n", 1000);
        SynthState state;
        decodePatch(&state, bytes.data(), uint32_t(bytes.size()));
        computeRenderFields(&state, 0);
        const float y = evaluateSample(&state, nullptr, 0, c.x);
        EXPECT_EQ(y, c.expected) << "drive " << c.drive << " fold " << c.fold << " x " << c.x;
    }
}

TEST(SynthChain, FoldIntoReflectsUntilInsideTheLimit)
{
    struct Case {
        float a, limit, expected;
    };
    const Case cases[] = {{0.3f, 1, 0.3f}, {1.5f, 1, 0.5f}, {-1.5f, 1, -0.5f}, {3.5f, 1, -0.5f},
                          {5.0f, 1, 1.0f}, {1.0f, 1, 1.0f}, {-7.0f, 2, 1.0f}};
    for (const Case& c : cases) EXPECT_EQ(foldInto(c.a, c.limit), c.expected) << c.a << " in " << c.limit;
    // So far out that 2 x limit - a rounds back to -a: reflecting step by step
    // would never end. 1e9 lies 4 past a multiple of the period 12.
    EXPECT_EQ(foldInto(1e9f, 3), 2.0f);
    EXPECT_EQ(foldInto(-1e9f, 3), -2.0f);
    EXPECT_EQ(foldInto(3e9f, 0.0078125f), 0.0f);
}

TEST(SynthChain, EchoFeedsBackTheMixFromEchoSamplesEarlier)
{
    // echoDelay 51 of 255 over 1000 points: 200 points back; mix 255 takes the echo alone.
    const std::vector<float> mix = renderText("osc0 wave=noise echoDelay=51 echoMix=255\n", 1000);
    const std::vector<float> dry = renderText("osc0 wave=noise\n", 1000);
    for (size_t n = 0; n <= 200; ++n) ASSERT_EQ(mix[n], dry[n]) << n;
    for (size_t n = 201; n < 1000; ++n) ASSERT_EQ(mix[n], mix[n - 200]) << n;
}

TEST(SynthChain, ChorusReadsTheMixAtASineSwungOffsetWrappingUnsigned)
{
    // chorusDepth 26 of 255 over 1000 points: 101 points deep; mix 255 takes the chorus alone.
    const std::vector<float> mix = renderText("osc0 wave=noise chorusDepth=26 chorusMix=255\n", 1000);
    const std::vector<float> dry = renderText("osc0 wave=noise\n", 1000);
    for (uint32_t n = 0; n <= 101; ++n) ASSERT_EQ(mix[n], dry[n]) << n;
    int behind = 0, ahead = 0;
    for (uint32_t n = 102; n < 1000; ++n) {
        const int k = int(float(std::sin(double(float(double(n) * 0.01)))) * 101.0f);
        const uint32_t i = (n - uint32_t(k)) % 1000u;
        // points at or after n are not yet written when n is rendered: they read 0
        ASSERT_EQ(mix[n], i < n ? mix[i] : 0.0f) << n;
        (i < n ? behind : ahead)++;
    }
    EXPECT_GT(behind, 100);
    EXPECT_GT(ahead, 100);
}

TEST(SynthSamples, SamplesMatchTheirGoldenHashes)
{
    // FNV-1a over each instrument's points; SELVATRIX_UPDATE_GOLDEN=1 rewrites the file.
    std::string golden;
    segmentCursor = 0;
    for (int instrument : {0, 1, 2, 3, 4, 6, 8, 9}) {
        SynthState state;
        readPatch(&state, instrument);
        std::vector<int16_t> points(state.patch.sampleLength);
        synthSampleCallback(points.data(), int(points.size() * 2), 16, instrument, 0);
        uint64_t hash = 1469598103934665603ull;
        for (int16_t p : points) {
            hash = (hash ^ (uint16_t(p) & 0xFF)) * 1099511628211ull;
            hash = (hash ^ (uint16_t(p) >> 8)) * 1099511628211ull;
        }
        char line[64];
        std::snprintf(line, sizeof line, "%d %u %016llx\n", instrument, unsigned(points.size()), (unsigned long long)hash);
        golden += line;
    }
    const GoldenComparison stored = compareTextWithGolden("synth_samples.txt", golden);
    EXPECT_TRUE(stored.passed) << "points and hash of each sample: " << stored.message;
}
