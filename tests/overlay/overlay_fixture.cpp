/*
 * Starts the show's loading steps once in an offscreen GL context, then lets tests see what a
 * drawing call does, either as the polygons it submits or as the pixels it leaves. The capture
 * helpers use the current context without checking for one, so overlayGlReady has to succeed
 * before they are called.
 */
#include "overlay_fixture.h"

#include "app/app.h"
#include "support/support.h"

#include "platform/gl_entry.h"

#include <algorithm>

namespace {
std::vector<int> paints;
bool recording = true;   // only the start-up's paints
bool paintMessage(PlatformMessage* message)
{
    *message = PlatformMessage{MessagePaint, 0};
    return true;
}
void recordLoading(int progress)
{
    if (recording) paints.push_back(progress);
    // Goes through showCalls(), not the altered table, whose drawLoadingIndicator is this function
    // and would recurse without end.
    showCalls().drawLoadingIndicator(progress);
}
void nothing() {}
bool silentOutput(int) { return true; }
Song* noSong() { return nullptr; }
bool noPlay(Song*) { return true; }
}

// The static holds -1 for untried, 0 for failed and 1 for ready. It becomes 0 before the attempt,
// so a failed start is not repeated.
bool overlayGlReady()
{
    static int ready = -1;
    if (ready < 0) {
        ready = 0;
        if (useOffscreenGl(FrameWidth, FrameHeight)) {
            // The real loading steps up to the world; paints between lines draw
            // the real loading bar, as they do in the show.
            ShellCalls calls = showCalls();
            calls.getMessage = paintMessage;
            calls.swapBuffers = nothing;
            calls.drawLoadingIndicator = recordLoading;
            calls.setupWorld = nothing;
            calls.setFileCallbacks = nothing;
            calls.openOutput = silentOutput;
            calls.loadSong = noSong;
            calls.playSong = noPlay;
            static ShellCalls kept;
            kept = calls;
            screenWidth = FrameWidth;
            screenHeight = FrameHeight;
            loadingProgress = 0;
            ready = loadShow(kept) ? 1 : 0;
            recording = false;
            showRunning = false;
        }
    }
    return ready == 1;
}

const std::vector<int>& loadingPaints()
{
    return paints;
}

std::vector<FeedbackPolygon> captureFeedback(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // A triangle takes 2 + 3 * 11 = 35 floats, so about 1,870 fit. On overflow the count is
    // negative, the loop is skipped and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPolygon> polygons;
    // Each vertex: x, y, z, r, g, b, a, s, t, r, q.
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[size_t(i++)]);
        if (token == GL_POLYGON_TOKEN) {
            const int n = int(buffer[size_t(i++)]);
            FeedbackPolygon polygon;
            for (int v = 0; v < n; ++v, i += 11) {
                const GLfloat* f = &buffer[size_t(i)];
                // Leaves out z (2), alpha (6), r (9) and q (10).
                polygon.push_back({f[0], f[1], f[3], f[4], f[5], f[7], f[8]});
            }
            polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            i += 1;
        } else {
            break;   // points, lines and bitmaps are never drawn here
        }
    }
    return polygons;
}

// The box starts inside out, so the first vertex sets all four sides. An empty range returns it
// that way, with left at 1e9 and right at -1e9.
Box boxOf(const std::vector<FeedbackPolygon>& polygons, size_t first, size_t count)
{
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t p = first; p < first + count && p < polygons.size(); ++p) {
        for (const FeedbackVertex& v : polygons[p]) {
            box.left = std::min(box.left, v.x);
            box.bottom = std::min(box.bottom, v.y);
            box.right = std::max(box.right, v.x);
            box.top = std::max(box.top, v.y);
        }
    }
    return box;
}

std::vector<uint8_t> drawnFrame(const std::function<void()>& draw)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    std::vector<uint8_t> rgb(size_t(FrameWidth) * FrameHeight * 3);
    platformReadPixelsRGB(rgb.data(), FrameWidth, FrameHeight);
    return rgb;
}
