// The shell's sequence over a recording table of calls: start-up order,
// message handling, the failure table's exit codes and the shutdown order.
// The shell's own GL steps (clear colour, blending) run here without a
// context, where GL ignores them.
#include "app/app.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {
// One entry per recorded call, in call order. getMessage and getSongTime leave no entry, so the
// tests compare what the shell does and not how often it asks.
std::vector<std::string> trace;
std::deque<PlatformMessage> queue;   // messages before the paints start
// Must hold at least one value, as clock() calls front() without a check. With {19, 7000} the
// paints get 19, 7000, 7000 and so on.
std::deque<int> clocks;              // song clock per paint; the last repeats
bool windowMade = true;
bool entryPointsPresent = true;
bool cancelDialog = false;
int windowWidth, windowHeight;
bool windowFullscreen;
// A marker address that this fake never dereferences. play and freeS compare against it and log a
// name with a question mark for any other pointer, so a mixed-up song breaks the expected trace.
Song* const fakeSong = reinterpret_cast<Song*>(0x1000);

void log(const std::string& s) { trace.push_back(s); }

// The dialog returns nothing; a cancel reaches the shell through quitRequested alone.
void dialog() { log("dialog"); if (cancelDialog) quitRequested = true; }
bool window(int w, int h, const char*, bool f) { log("window"); windowWidth = w; windowHeight = h; windowFullscreen = f; return windowMade; }
bool destroyedDelivered;   // a real platform would wait for ever after this
// Hands out the queued messages first and then paints without end, so a run has to be ended by the
// clock or by a quit message. It never returns false.
bool message(PlatformMessage* m)
{
    // Applies only while showRunning is false, which is the loading phase. ADD_FAILURE is used
    // because the fatal ASSERT macros need a function returning void.
    if (destroyedDelivered && !showRunning) ADD_FAILURE() << "loading waited for a message after the window was closed";
    if (!queue.empty()) {
        *m = queue.front();
        queue.pop_front();
        // Once set, this stays set until the next SetUp, so every later wait during loading is
        // reported and not just the first.
        destroyedDelivered = destroyedDelivered || m->kind == MessageDestroy;
        return true;
    }
    *m = PlatformMessage{MessagePaint, 0};
    return true;
}
void postQuit() { log("postQuit"); }
void swap() { log("swap"); }
void restore() { log("restoreDisplay"); }
void deleteContext() { log("deleteContext"); }
bool entryPoints() { log("entryPoints"); return entryPointsPresent; }
void prepare() { log("prepare"); }
void prepared() { log("prepared"); }
// The overlay calls back once before each of its 54 lines.
void credits(void (*beforeEachLine)()) { log("credits"); for (int i = 0; i < 54; ++i) beforeEachLine(); }
void glow() { log("glow"); }
void world() { log("world"); }
void files() { log("files"); }
bool output(int rate) { log("output " + std::to_string(rate)); return true; }
Song* load() { log("loadSong"); return fakeSong; }
bool play(Song* s) { log(s == fakeSong ? "play" : "play?"); return true; }
// Takes one value per call but keeps the last one in the deque, so a show that runs on keeps
// reading the same time.
int clock(const Song*)
{
    int t = clocks.front();
    if (clocks.size() > 1) clocks.pop_front();
    return t;
}
void freeS(Song* s) { log(s == fakeSong ? "freeSong" : "freeSong?"); }
void closeO() { log("closeOutput"); }
void clear() { log("clear"); }
void loading(int p) { log("loading " + std::to_string(p)); }
void title() { log("title"); }
std::string viewport(int w, int h) { return " " + std::to_string(w) + "x" + std::to_string(h); }
void scene(int slot, uint32_t ms, int w, int h) { log("scene " + std::to_string(slot) + " " + std::to_string(ms) + viewport(w, h)); }
void creditsDraw(uint32_t ms, int w, int h) { log("creditsDraw " + std::to_string(ms) + viewport(w, h)); }

// Everything the shell may call is filled in, so a run needs neither a window nor a sound device.
// The logged names are the fakes' own and differ from some of the field names.
const ShellCalls recording = {
    .runSetupDialog = dialog,
    .createMainWindow = window,
    .getMessage = message,
    .postQuitMessage = postQuit,
    .swapBuffers = swap,
    .restoreDisplayMode = restore,
    .deleteContext = deleteContext,
    .loadMultitextureEntryPoints = entryPoints,
    .startPreparingWorld = prepare,
    .finishPreparingWorld = prepared,
    .buildCreditsTextures = credits,
    .createGlowTexture = glow,
    .setupWorld = world,
    .setFileCallbacks = files,
    .openOutput = output,
    .loadSong = load,
    .playSong = play,
    .getSongTime = clock,
    .freeSong = freeS,
    .closeOutput = closeO,
    .clearFrame = clear,
    .drawLoadingIndicator = loading,
    .drawTitleSequence = title,
    .drawScene = scene,
    .drawCredits = creditsDraw,
};

class Shell : public ::testing::Test {
protected:
    // runProgram changes the shell's globals, among them quitRequested and loadingProgress, and
    // these would carry over into the next run. The row loops below call this themselves for the
    // same reason.
    void SetUp() override
    {
        trace.clear();
        queue.clear();
        clocks = {0};
        windowMade = entryPointsPresent = true;
        cancelDialog = false;
        destroyedDelivered = false;
        screenWidth = 1024;
        screenHeight = 768;
        windowed = quitRequested = showRunning = false;
        loadingProgress = 0;
    }
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // prefix "loading" removes "loading 4" but keeps "loadSong".
    static std::vector<std::string> without(const std::string& prefix)
    {
        std::vector<std::string> kept;
        for (const std::string& s : trace)
            if (s.rfind(prefix, 0) != 0) kept.push_back(s);
        return kept;
    }
    // The last call that is not part of a paint.
    static std::string lastCall()
    {
        // Searches from the end and skips the three entries a loading paint can leave, so paints
        // do not hide the step the shell stopped at. An empty string means that nothing else was
        // called.
        for (auto it = trace.rbegin(); it != trace.rend(); ++it)
            if (*it != "clear" && *it != "swap" && it->rfind("loading", 0) != 0) return *it;
        return {};
    }
    static int count(const std::string& s)
    {
        int n = 0;
        // Compares whole entries, so "prepare" does not count "prepared". Each match adds 1, as
        // the bool converts to int.
        for (const std::string& t : trace) n += t == s;
        return n;
    }
};
}

TEST_F(Shell, StartUpOrderAndNormalEnd)
{
    // One value for each paint of the show: the title, the first scene, the last millisecond at
    // which the show goes on, and the first at which it ends.
    clocks = {19, 7000, 112000, 112001};
    EXPECT_EQ(runProgram(recording), 0);
    // Loading paints draw only the indicator, 4 more each time.
    EXPECT_EQ(trace[4], "clear");
    // Entries 0 to 3 are dialog, window, prepare and credits, so the first paint from inside the
    // credits call starts at index 4.
    EXPECT_EQ(trace[5], "loading 4");
    // 54 callbacks of 4 each make 216, the final value.
    EXPECT_EQ(count("loading 216"), 1);
    EXPECT_EQ(loadingProgress, 216);
    const std::vector<std::string> expected = {
        "dialog", "window", "prepare", "credits", "entryPoints", "glow", "prepared", "world", "files",
        "output 44100", "loadSong", "play",
        "title",                                                   // 19 ms
        "scene 0 0 1024x768",                                      // 7000
        "scene 2 8000 1024x768", "creditsDraw 38000 1024x768",     // 112000: drawn, show goes on
        "scene 2 8001 1024x768", "creditsDraw 38001 1024x768",     // 112001: drawn and presented, then the end
        "freeSong", "closeOutput", "restoreDisplay", "deleteContext", "postQuit"};
    std::vector<std::string> seen;
    for (const std::string& s : without("loading"))
        if (s != "clear" && s != "swap") seen.push_back(s);
    EXPECT_EQ(seen, expected);
    // The five shutdown calls are the last five entries, which puts the final swap sixth from the
    // end.
    EXPECT_EQ(trace[trace.size() - 6], "swap");   // the last frame is presented before shutdown
    EXPECT_EQ(windowWidth, 1024);
    EXPECT_EQ(windowHeight, 768);
    EXPECT_TRUE(windowFullscreen);
}

TEST_F(Shell, FailureTable)
{
    struct Case {
        const char* what;
        bool cancel, window, entryPoints;
        int code;
        const char* lastCall;
    };
    // The rows fail at successively later steps. The first two give -1; a missing entry point
    // gives 0, and by then the world preparation has started and has to be finished.
    const Case cases[] = {
        {"setup cancelled", true, true, true, -1, "dialog"},
        {"window refused", false, false, true, -1, "window"},
        {"entry point missing", false, true, false, 0, "prepared"},   // the texture workers joined
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        cancelDialog = c.cancel;
        windowMade = c.window;
        entryPointsPresent = c.entryPoints;
        EXPECT_EQ(runProgram(recording), c.code);
        EXPECT_EQ(lastCall(), c.lastCall);
        EXPECT_EQ(count("loadSong"), 0);
        EXPECT_EQ(count("freeSong"), 0);
        // 0 and 0 when the program stops at the dialog or the window, 1 and 1 when it stops at the
        // entry points. A start without its finish would show up here.
        EXPECT_EQ(count("prepare"), count("prepared"));
    }
}

TEST_F(Shell, EscapeDuringLoadingEndsAfterLoading)
{
    // Escape arrives with the third loading message: noted at once, loading
    // runs to its end, the music starts, and the first loop message ends it.
    queue = {{MessagePaint, 0}, {MessagePaint, 0}, {MessageKeyDown, KeyEscape}};
    clocks = {19};
    EXPECT_EQ(runProgram(recording), 0);
    EXPECT_EQ(count("play"), 1);
    EXPECT_EQ(count("title"), 0);
    // The first two messages paint 4 and 8. The third is Escape, so 12 is counted but not drawn,
    // and the progress still climbs to 216 because it follows the callbacks and not the paints.
    EXPECT_EQ(count("loading 12"), 0);   // no paint after quit was requested
    EXPECT_EQ(loadingProgress, 216);
    const std::vector<std::string> tail(trace.end() - 5, trace.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"freeSong", "closeOutput", "restoreDisplay", "deleteContext", "postQuit"}));
}

TEST_F(Shell, WindowClosedDuringLoadingNeverWaits)
{
    // The window closes on the second of the 54 callbacks. The other 52 must go on without
    // fetching a message, or message() records a failure.
    queue = {{MessagePaint, 0}, {MessageDestroy, 0}};
    clocks = {19};
    EXPECT_EQ(runProgram(recording), 0);
    EXPECT_EQ(loadingProgress, 216);
    EXPECT_EQ(count("play"), 1);
    // The close message and the shutdown together may post the quit only once.
    EXPECT_EQ(count("postQuit"), 1);
}

TEST_F(Shell, MessagesDuringTheShow)
{
    struct Case {
        const char* what;
        PlatformMessage message;
        bool quits;
    };
    const Case cases[] = {
        {"escape", {MessageKeyDown, KeyEscape}, true},
        {"escape in the low byte", {MessageKeyDown, 0x100 | KeyEscape}, true},
        {"other key", {MessageKeyDown, 'A'}, false},
        {"window closed", {MessageDestroy, 0}, true},
        {"other", {MessageOther, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Set by hand because loadShow is called here without runProgram. The messages then go
        // straight to mainWindowProc, one at a time, with no loop around them.
        showRunning = true;
        ASSERT_TRUE(loadShow(recording));
        // Drops the paints made during loading, so the counts below cover only the paint sent
        // after the message under test.
        trace.clear();
        mainWindowProc(c.message);
        EXPECT_EQ(quitRequested, c.quits);
        // After quit, paints neither clear nor swap.
        mainWindowProc(PlatformMessage{MessagePaint, 0});
        EXPECT_EQ(count("clear"), c.quits ? 0 : 1);
        EXPECT_EQ(count("swap"), c.quits ? 0 : 1);
    }
}

TEST_F(Shell, WindowedChoiceReachesTheWindow)
{
    windowed = true;
    screenWidth = 800;
    screenHeight = 600;
    // A single time past 112000 ends the show after one frame, so each draw call is expected
    // exactly once.
    clocks = {112001};
    EXPECT_EQ(runProgram(recording), 0);
    EXPECT_EQ(windowWidth, 800);
    EXPECT_EQ(windowHeight, 600);
    // The shell passes the opposite of the windowed flag: createMainWindow is asked for full
    // screen.
    EXPECT_FALSE(windowFullscreen);
    // And the drawing gets it as its viewport.
    EXPECT_EQ(count("scene 2 8001 800x600"), 1);
    EXPECT_EQ(count("creditsDraw 38001 800x600"), 1);
}
