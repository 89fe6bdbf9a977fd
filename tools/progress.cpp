// Progress of long work on standard error: a bar redrawn in place on a
// terminal, a plain line at every tenth otherwise (logs, CI).
#include "platform/platform.h"
#include "tools/tool.h"

#include <cstdio>
#include <unistd.h>

// Rounds to the nearest second and never shows hours: 59.6 gives 1:00, 3700 gives 61:40, zero or
// less gives 0:00.
static void formatDuration(double seconds, char (&text)[32])
{
    const long whole = seconds > 0 ? long(seconds + 0.5) : 0;
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
}

void startProgress(Progress* progress, const char* command, const char* unit, long total)
{
    *progress = Progress{command, unit, total, platformSeconds(), -1.0, 0, isatty(STDERR_FILENO) == 1};
}

void showProgress(Progress* progress, long done)
{
    // Without a positive total there is nothing to divide by, so nothing is shown.
    if (progress->total <= 0) return;
    const double now = platformSeconds();
    const double elapsed = now - progress->started;
    const double rate = elapsed > 0 ? double(done) / elapsed : 0.0;
    char left[32];
    // Assumes the average rate so far holds: 50 of 200 done in 10 s is 5/s, so 150 more take 0:30.
    // With nothing done yet it shows 0:00.
    formatDuration(rate > 0 ? double(progress->total - done) / rate : 0.0, left);
    const int tenths = int(done * 10 / progress->total);
    if (progress->terminal) {
        // A few redraws a second are enough to watch, and cost nothing.
        if (done < progress->total && now - progress->lastShown < 0.2) return;
        progress->lastShown = now;
        constexpr int Width = 30;
        char bar[Width + 1];
        const int filled = int(done * Width / progress->total);
        for (int i = 0; i < Width; ++i) bar[i] = i < filled ? '#' : '.';
        bar[Width] = '\0';
        std::fprintf(stderr, "\r%s: [%s] %ld/%ld %s, %.1f/s, %s left ", progress->command, bar, done, progress->total,
                     progress->unit, rate, left);
        std::fflush(stderr);
        return;
    }
    // One line for each new tenth: 25 of 100 prints 20%, then 29 prints nothing. A jump over
    // several tenths prints only the last.
    if (tenths <= progress->tenthsShown) return;
    progress->tenthsShown = tenths;
    std::fprintf(stderr, "selvatrix-tool %s: %d%% (%ld of %ld %s, %.1f/s, %s left)\n", progress->command, tenths * 10,
                 done, progress->total, progress->unit, rate, left);
}

void endProgress(Progress* progress)
{
    // Leaves the line the bar was redrawn on. lastShown is still -1 when no bar was drawn, and
    // then no empty line appears.
    if (progress->terminal && progress->lastShown >= 0) std::fprintf(stderr, "\n");
}
