// The show timeline: what each song clock value draws.
#include "app/app.h"

TimelineFrame timelineFrameAt(uint32_t t)
{
    TimelineFrame frame{};
    frame.slot = -1;
    if (t < 7000) {
        frame.title = true;
    } else if (t < 24000) {
        frame.slot = 0;
        frame.sceneMs = t - 7000;
    } else if (t < 43000) {
        frame.slot = 1;
        frame.sceneMs = t - 24000;
    } else if (t < 58000) {
        frame.slot = 2;
        frame.sceneMs = t - 43000;
    } else if (t < 74000) {
        frame.slot = 3;
        frame.sceneMs = t - 58000;
    } else if (t < 114000) {
        // Slot 2 again from its start every 15 s, under the credits.
        frame.slot = 2;
        frame.sceneMs = (t - 74000) % 15000;
        frame.credits = true;
        frame.creditsMs = t - 74000;
    }
    // The last section would run to 114000; the show ends 2 s before, after
    // presenting the first frame past 112000.
    frame.endsShow = t > ShowEndMs;
    return frame;
}
