#include "texgen/texgen_local.h"

#include <gtest/gtest.h>

using namespace texgen;


namespace {
ColourRamp rampOf(std::initializer_list<std::pair<uint32_t, uint16_t>> stops)
{
    ColourRamp ramp = defaultRamp();
    int i = 0;
    for (const auto& [colour, position] : stops) {
        ramp.colours[i] = colour;
        ramp.positions[i] = position;
        ++i;
    }
    ramp.count = uint8_t(i);
    return ramp;
}
}

TEST(RampColour, DefaultRampRunsBlackToWhite)
{
    const ColourRamp ramp = defaultRamp();
    EXPECT_EQ(ramp.count, 2);
    EXPECT_EQ(ramp.positions[7], 57344);
    const struct {
        float t;
        uint32_t colour;
    } cases[] = {
        {0.0f, 0x000000}, {-3.0f, 0x000000}, {0.5f, 0x7F7F7F},   // 127.5 truncates
        {0.99999994f, 0xFEFEFE},                                  // one step short of the end
        {1.0f, 0xFFFFFF}, {7.0f, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(rampColour(ramp, c.t), c.colour);
    }
}

TEST(RampColour, EndsAreTheStopColoursExactly)
{
    // Three stops whose channels would drift under a sloppy interpolation.
    const ColourRamp ramp = rampOf({{0x123456, 0}, {0xFEDCBA, 8192}, {0x0A0B0C, 16384}});
    EXPECT_EQ(rampColour(ramp, 0.0f), 0x123456u);
    EXPECT_EQ(rampColour(ramp, -0.25f), 0x123456u);
    EXPECT_EQ(rampColour(ramp, 1.0f), 0x0A0B0Cu);
    EXPECT_EQ(rampColour(ramp, 1.5f), 0x0A0B0Cu);
    EXPECT_EQ(rampColour(ramp, 0.5f), 0xFEDCBAu);   // exactly on the middle stop: the second segment's start
}

TEST(RampColour, FourthByteOfStopsNeverComesThrough)
{
    const ColourRamp ramp = rampOf({{0xAA000000, 0}, {0xBBFFFFFF, 8192}});
    EXPECT_EQ(rampColour(ramp, 0.0f) >> 24, 0u);
    EXPECT_EQ(rampColour(ramp, 1.0f), 0x00FFFFFFu);
}

TEST(RampColour, FallingChannelsTruncateTowardZero)
{
    // Red falls 200 -> 0 and blue rises 0 -> 100 over one segment. At t = 0.3f
    // (0.30000001...) red is 139.99999..., which truncates to 139, and blue 30.000001.
    const ColourRamp ramp = rampOf({{0xC80000, 0}, {0x000064, 8192}});
    EXPECT_EQ(rampColour(ramp, 0.3f), 0x8B001Eu);
}

TEST(RampColour, OutOfOrderPositionsTakeTheFirstMatchingPair)
{
    // Six stops, the third above the fourth: 0 / 5473 / 23128 / 19244 / 32768 / 40960.
    // Black, black, blue, red, magenta, white: red tells the segments 1..2 and 3..4 apart.
    const ColourRamp ramp = rampOf({{0x000000, 0},
                                    {0x000000, 5473},
                                    {0x0000FF, 23128},
                                    {0xFF0000, 19244},
                                    {0xFF00FF, 32768},
                                    {0xFFFFFF, 40960}});
    const double span = 5 * 8192.0;
    const struct {
        int pos;
        uint32_t red;
        int from, to;   // the segment's positions, for blue's rise 0 -> 255
    } cases[] = {
        {19244, 0x00, 5473, 23128},    // at or above the fourth position: still stops 1 and 2
        {23127, 0x00, 5473, 23128},
        {23128, 0xFF, 19244, 32768},   // from the third position on: stops 3 and 4
        {32767, 0xFF, 19244, 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        const float t = float((c.pos + 0.5) / span);
        const uint32_t colour = rampColour(ramp, t);
        EXPECT_EQ((colour >> 16) & 0xFF, c.red);
        const double blue = 255.0 * (t * span - c.from) / (c.to - c.from);
        EXPECT_NEAR(double(colour & 0xFF), blue, 1.0);
    }
}

TEST(RampColour, ZeroLengthSegmentsAreSkipped)
{
    // Stops 1 and 2 share a position: t there must use the segment 2..3, never divide by zero.
    const ColourRamp ramp = rampOf({{0x000000, 0}, {0x0000FF, 8192}, {0x00FF00, 8192}, {0xFF0000, 24576}});
    const uint32_t at = rampColour(ramp, float(8192 / 24576.0));
    EXPECT_EQ(at, 0x00FF00u);
}

TEST(ByteHelpers, AddSaturatedClampsEachByteAlone)
{
    const struct {
        uint32_t pixel, colour, sum;
    } cases[] = {
        {0x00000000, 0x00123456, 0x00123456},
        {0x10F00080, 0x10200080, 0x20FF00FF},   // green and blue clamp, alpha adds
        {0xFFFFFFFF, 0x01010101, 0xFFFFFFFF},
        {0x00FF0000, 0x00010000, 0x00FF0000},   // no carry into the fourth byte
    };
    for (const auto& c : cases) EXPECT_EQ(addSaturated(c.pixel, c.colour), c.sum) << std::hex << c.pixel;
}

TEST(ByteHelpers, AverageMatchesTheByteByByteDefinition)
{
    uint32_t a = 0x12345678, b = 0x9ABCDEF0;
    for (int i = 0; i < 2000; ++i) {
        a = a * 1664525u + 1013904223u;
        b = b * 22695477u + 1u;
        uint32_t expected = 0;
        for (int s = 0; s < 32; s += 8) expected |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) >> 1) << s;
        ASSERT_EQ(average(a, b), expected) << std::hex << a << " " << b;
    }
    EXPECT_EQ(average(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(average(0xFF00FF01, 0x01FF0001), 0x807F7F01u);
}
