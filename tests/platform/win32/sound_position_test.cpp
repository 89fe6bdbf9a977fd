// The wave-out position as the audio thread reads it: one count of bytes
// across the ring's loops, widened past the device's 32-bit count.
#include "platform/win32/win32_local.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr uint32_t Ring = 353600;   // 100 blocks of 884 stereo frames

struct Step {
    uint32_t raw;
    uint64_t expected;
};

uint64_t run(const std::vector<Step>& steps, WidenedPosition start = {})
{
    WidenedPosition state = start;
    uint64_t last = 0;
    for (const Step& step : steps) {
        last = widenPosition(&state, step.raw, Ring);
        EXPECT_EQ(last, step.expected) << "raw " << step.raw;
    }
    return last;
}

TEST(WidenedPosition, ACountThatKeepsGoingAcrossLoopsIsTakenAsItIs)
{
    // As wine's wave-out does: the bytes since the start, past the ring's end.
    run({{0, 0}, {1764, 1764}, {Ring - 4, Ring - 4}, {Ring + 4, Ring + 4}, {3 * Ring + 8, 3 * Ring + 8}});
}

TEST(WidenedPosition, TheThirtyTwoBitCountWrapsOnIntoSixtyFourBits)
{
    // About 6.7 hours at 176400 bytes a second.
    const WidenedPosition nearTheEnd{0xFFFFF000u, 0xFFFFF000u};
    run({{0xFFFFFF00u, 0xFFFFFF00ull}, {0x00000100u, 0x100000100ull}, {0x00010000u, 0x100010000ull}}, nearTheEnd);
}

TEST(WidenedPosition, ADeviceThatCountsFromZeroAtEachLoopStillMovesForward)
{
    run({{Ring - 1000, Ring - 1000}, {500, Ring + 500}, {Ring - 8, 2 * Ring - 8}, {16, 2 * Ring + 16}});
}

}   // namespace
