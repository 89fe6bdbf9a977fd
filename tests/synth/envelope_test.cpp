// Breakpoint tables and the shared-cursor envelope lookup.
#include "synth/synth_fixture.h"

namespace {
SynthState instrumentState(int instrument, int oscillator)
{
    SynthState state;
    EXPECT_TRUE(readPatch(&state, instrument));
    computeRenderFields(&state, oscillator);
    for (int slot = 0; slot < SlotCount; ++slot)
        if (state.routed[slot]) buildBreakpoints(&state, oscillator, slot);
    return state;
}

float lookupFresh(const BreakpointTable& table, float pos)
{
    segmentCursor = 0;
    float value = -99;
    EXPECT_TRUE(lookupEnvelope(table, pos, &value)) << pos;
    return value;
}
}  // namespace

TEST(SynthEnvelope, InstrumentZeroLevelEnvelopeFactors)
{
    const SynthState state = instrumentState(0, 0);
    const BreakpointTable& level = state.tables[SlotLevel];
    EXPECT_EQ(level.points[3].B, 0.004150390625f);
    EXPECT_EQ(level.points[3].A, 1.0f);
    EXPECT_EQ(lookupFresh(level, 100.0f), 0.5849609375f);
    EXPECT_EQ(segmentCursor, 3);
    // Breakpoint 6 has the level base (1), the same as breakpoint 7: a flat tail at 2/256.
    EXPECT_EQ(level.points[6].B, 0.0f);
    for (float pos : {241.0f, 250.0f, 255.0f}) EXPECT_EQ(lookupFresh(level, pos), 2.0f / 256.0f) << pos;
}

TEST(SynthEnvelope, InstrumentZeroPitchFallsLinearly)
{
    SynthState state = instrumentState(0, 0);
    // pos 128 is point 5512.5 of 11025: take the point whose position is exactly 128 in float
    segmentCursor = 0;
    float value = 0;
    ASSERT_TRUE(lookupEnvelope(state.tables[SlotPitch], 128.0f, &value));
    EXPECT_EQ(state.baseRate * value, 45.0f);
    for (uint32_t n : {1000u, 5000u, 11000u}) {
        segmentCursor = 0;
        evaluateSample(&state, nullptr, n, 0.0f);
        const float pos = state.positionScale * float(n);
        EXPECT_FLOAT_EQ(state.currentRate, 90.0f * (1.0f - pos * 0.00390625f)) << n;
    }
}

TEST(SynthEnvelope, BreakpointTimesAndInvertedLevels)
{
    const std::vector<uint8_t> bytes = patchFromText(
        "osc0 wave=sine route.level=3\n"
        "env3 delay=10 attack=20 hold=5 decay=30 sustainTime=40 sustainLevel=100 release=50 peak=200 base=80\n",
        1000);
    SynthState state;
    decodePatch(&state, bytes.data(), uint32_t(bytes.size()));
    computeRenderFields(&state, 0);
    buildBreakpoints(&state, 0, SlotLevel);
    const int t[8] = {0, 10, 30, 35, 65, 105, 155, 255};
    const int level[8] = {80, 80, 255, 255, 100, 100, 80, 80};   // peak + base limited to 255
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(state.tables[SlotLevel].points[k].t, t[k]) << k;
        EXPECT_EQ(state.tables[SlotLevel].points[k].v, 255 - level[k]) << k;
    }
    // The attack segment (t 10..30, v 175 to 0): B = -175 / 20 / 256, and A takes
    // t x B with B already scaled, so the segment is not the straight line
    // between its breakpoints: at its end it reads 1.34, not 1.
    const Breakpoint& attack = state.tables[SlotLevel].points[1];
    EXPECT_EQ(attack.B, -0.0341796875f);
    EXPECT_EQ(attack.A, 80.658203125f / 256.0f);
    EXPECT_EQ(lookupFresh(state.tables[SlotLevel], 10.5f), 81.0f / 256.0f);   // integer position 10: still segment 0
    EXPECT_EQ(segmentCursor, 0);
    EXPECT_EQ(lookupFresh(state.tables[SlotLevel], 30.0f), attack.A - 30.0f * attack.B);
    EXPECT_EQ(segmentCursor, 1);
    EXPECT_NEAR(attack.A - 30.0f * attack.B, 1.3404617f, 1e-6f);
}

TEST(SynthEnvelope, TimeSumsAbove255Wrap)
{
    const std::vector<uint8_t> bytes =
        patchFromText("osc0 wave=sine route.level=0\nenv0 delay=200 attack=100 decay=10\n", 1000);
    SynthState state;
    decodePatch(&state, bytes.data(), uint32_t(bytes.size()));
    computeRenderFields(&state, 0);
    buildBreakpoints(&state, 0, SlotLevel);
    EXPECT_EQ(state.tables[SlotLevel].points[2].t, 44);   // 300 kept in 8 bits
    EXPECT_EQ(state.tables[SlotLevel].points[4].t, 54);
}

TEST(SynthEnvelope, SharedCursorMissesOnceThenRestartsAtZero)
{
    const SynthState state = instrumentState(0, 0);
    const BreakpointTable& pitch = state.tables[SlotPitch];
    float value = 0;
    // Position 100 lies in segment 3; a search starting at 4 misses and resets the cursor.
    segmentCursor = 4;
    EXPECT_FALSE(lookupEnvelope(pitch, 100.0f, &value));
    EXPECT_EQ(segmentCursor, 0);
    EXPECT_TRUE(lookupEnvelope(pitch, 100.0f, &value));
    EXPECT_EQ(segmentCursor, 3);
    // Integer position 0 never matches: t_0 is 0.
    EXPECT_FALSE(lookupEnvelope(pitch, 0.9f, &value));
    EXPECT_EQ(segmentCursor, 0);
}

TEST(SynthEnvelope, FirstPointsOfARenderAreUnmodulated)
{
    // Instrument 0 routes pitch and level; its first 11025/256 points are a plain sine at rate 90.
    const std::vector<int16_t> points = instrumentSample(0);
    const float increment = float(6.283184 / 11025.0 * 0.5);
    float phase = 0;
    for (uint32_t n = 0; n * 256 < 11025; ++n) {
        const float x = float(std::sin(double(phase)));
        ASSERT_EQ(points[n], int16_t(int32_t(x * 32267.0f))) << n;
        phase += 90.0f * increment;
    }
}

TEST(SynthEnvelope, UnroutedAndAbsentEnvelopesLeaveFactorsAlone)
{
    // Route to an envelope that is not present, and to numbers that name none.
    for (const char* routes : {"route.level=2", "route.pitch=6 route.level=6"}) {
        const std::vector<float> routed = renderText(std::string("osc0 wave=sine pitch=300 ") + routes + "\n", 2000);
        const std::vector<float> plain = renderText("osc0 wave=sine pitch=300\n", 2000);
        for (size_t n = 0; n < plain.size(); ++n) ASSERT_EQ(routed[n], plain[n]) << routes << " at " << n;
    }
    std::vector<uint8_t> bytes = patchFromText("osc0 wave=sine pitch=300 route.level=0\n", 2000);
    bytes[14] = 8;   // slot 1's route byte, past the eight envelopes
    SynthState state;
    decodePatch(&state, bytes.data(), uint32_t(bytes.size()));
    computeRenderFields(&state, 0);
    EXPECT_FALSE(state.routed[SlotLevel]);
}
