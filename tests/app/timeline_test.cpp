/*
 * Checks how timelineFrameAt turns a song time into what one frame shows, with rows on both sides
 * of the section changes.
 */
#include "app/app.h"

#include <gtest/gtest.h>

struct TimelineCase {
    uint32_t clock;
    bool title;
    int slot;
    uint32_t sceneMs;
    bool credits;
    uint32_t creditsMs;
    bool endsShow;
};

// From 74000 slot 2 starts again every 15000 ms while the credits count on. At 112000 the scene
// time is 112000 - 104000 = 8000 and the credits time 112000 - 74000 = 38000.
TEST(TimelineFrame, SectionBoundaries)
{
    const TimelineCase cases[] = {
        {0, true, -1, 0, false, 0, false},
        {6999, true, -1, 0, false, 0, false},
        {7000, false, 0, 0, false, 0, false},
        {23999, false, 0, 16999, false, 0, false},
        {24000, false, 1, 0, false, 0, false},
        {42999, false, 1, 18999, false, 0, false},
        {43000, false, 2, 0, false, 0, false},
        {57999, false, 2, 14999, false, 0, false},
        {58000, false, 3, 0, false, 0, false},
        {73999, false, 3, 15999, false, 0, false},
        {74000, false, 2, 0, true, 0, false},
        {88999, false, 2, 14999, true, 14999, false},
        {89000, false, 2, 0, true, 15000, false},
        {112000, false, 2, 8000, true, 38000, false},
        {112001, false, 2, 8001, true, 38001, true},
        {113999, false, 2, 9999, true, 39999, true},
        {114000, false, -1, 0, false, 0, true},
    };
    for (const TimelineCase& c : cases) {
        SCOPED_TRACE(c.clock);
        const TimelineFrame f = timelineFrameAt(c.clock);
        EXPECT_EQ(f.title, c.title);
        EXPECT_EQ(f.slot, c.slot);
        // A slot of -1 means no scene, and its sceneMs is then left unchecked; creditsMs is
        // treated the same way below.
        if (c.slot >= 0) {
            EXPECT_EQ(f.sceneMs, c.sceneMs);
        }
        EXPECT_EQ(f.credits, c.credits);
        if (c.credits) {
            EXPECT_EQ(f.creditsMs, c.creditsMs);
        }
        EXPECT_EQ(f.endsShow, c.endsShow);
    }
}
