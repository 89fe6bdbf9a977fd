// The credits: the textures start-up builds (and the loading bar meanwhile),
// where the pages are at a given section time, how they add onto the frame,
// the state drawCredits leaves, and a golden frame.
#include "overlay/overlay.h"
#include "overlay/overlay_local.h"
#include "overlay_fixture.h"

#include "platform/platform.h"
#include "content/content.h"
#include "platform/gl_entry.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace overlay;

namespace {

class Credits : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_GL(overlayGlReady(), "no offscreen GL with the two multitexture extensions");
    }
};

// The boxes of the pages that cover any of the frame, highest first. GL
// splits clipped strips into triangles in its own way; triangles whose rows
// overlap belong to the same page, as the two pages only ever touch.
std::vector<Box> visiblePages(uint32_t ms, int width = FrameWidth, int height = FrameHeight)
{
    const std::vector<FeedbackPolygon> polygons =
        captureFeedback([ms, width, height] { drawCredits(ms, width, height); });
    std::vector<Box> boxes;
    for (size_t p = 0; p < polygons.size(); ++p) {
        const Box box = boxOf(polygons, p, 1);
        if (box.top - box.bottom < 1e-3f) continue;   // a clipped edge with no area
        bool merged = false;
        for (Box& page : boxes) {
            if (std::min(page.top, box.top) - std::max(page.bottom, box.bottom) > 0.5f) {
                page = {std::min(page.left, box.left), std::min(page.bottom, box.bottom),
                        std::max(page.right, box.right), std::max(page.top, box.top)};
                merged = true;
                break;
            }
        }
        if (!merged) boxes.push_back(box);
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.top > b.top; });
    return boxes;
}

}

TEST_F(Credits, LoadingBarGrowsBeforeEveryLine)
{
    std::vector<int> expected;
    for (int progress = 4; progress <= 216; progress += 4) expected.push_back(progress);
    EXPECT_EQ(loadingPaints(), expected);
}

TEST_F(Credits, TexturesHoldThePagesAsRendered)
{
    ASSERT_NE(creditsTextures[0], 0u);
    ASSERT_NE(creditsTextures[0], creditsTextures[1]);
    std::vector<uint8_t> expected(PageBytes), uploaded(PageBytes);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        glBindTexture(GL_TEXTURE_2D, creditsTextures[i]);
        GLint width = 0, height = 0, minFilter = 0, magFilter = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(width, 512);
        EXPECT_EQ(height, 1024);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, uploaded.data());
        // Built line image by line image and added up: the plain form of the page.
        renderTextPageReference(expected.data(), creditsPages[i], creditsPageSizes[i], i == 0, nullptr);
        EXPECT_TRUE(uploaded == expected);   // the stored bytes, alpha 0 and all
        EXPECT_GT(std::count_if(uploaded.begin(), uploaded.end(), [](uint8_t b) { return b > 200; }), 1000);
    }
}

TEST_F(Credits, PagesRiseFromBelowTheScreen)
{
    // Clip y of each page: page 0 from offset - 3 to offset - 1, page 1 two lower;
    // the offset is 0.15 per second. Boxes are in window pixels (768 high).
    struct Case {
        uint32_t ms;
        std::vector<std::pair<float, float>> visible;   // bottom and top in pixels
    } cases[] = {
        {0, {}},                                  // the top of page 0 touches the bottom edge
        {13333, {{0, 767.98f}}},                  // offset 1.99995: all of page 0
        {6667, {{0, 384.02f}}},                   // the lower half of the screen shows page 0's top half
        {26667, {{0.0192f, 768}}},                // offset 4.00005: all of page 1
        {20000, {{384, 768}, {0, 384}}},          // offset 3: page 0 above page 1
        {38000, {{652.8f, 768}}},                 // offset 5.7: the lower part of page 1 in the top 0.3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.ms) + " ms");
        const std::vector<Box> boxes = visiblePages(c.ms);
        ASSERT_EQ(boxes.size(), c.visible.size());
        for (size_t k = 0; k < boxes.size(); ++k) {
            EXPECT_NEAR(boxes[k].bottom, c.visible[k].first, 0.05);
            EXPECT_NEAR(boxes[k].top, c.visible[k].second, 0.05);
            // 0.55 screen heights wide, centred: halfWidth 0.4125 on 1024 x 768.
            EXPECT_NEAR(boxes[k].left, 300.8f, 0.01);
            EXPECT_NEAR(boxes[k].right, 723.2f, 0.01);
        }
    }
}

TEST_F(Credits, PageBottomShowsTheBottomOfTheImage)
{
    // At 38000 ms page 1's bottom edge is at 652.8 pixels with texture row 0,
    // and the page is the screen's height: t grows by 1 over 768 pixels,
    // s by 1 over the page's 422.4 pixels from its left edge at 300.8.
    const std::vector<FeedbackPolygon> polygons = captureFeedback([] { drawCredits(38000, FrameWidth, FrameHeight); });
    ASSERT_FALSE(polygons.empty());
    for (const FeedbackPolygon& polygon : polygons) {
        for (const FeedbackVertex& v : polygon) {
            EXPECT_GE(v.y, 652.79f);
            EXPECT_NEAR(v.t, (v.y - 652.8f) / 768, 1e-4) << "y " << v.y;
            EXPECT_NEAR(v.s, (v.x - 300.8f) / 422.4f, 1e-4) << "x " << v.x;
            EXPECT_EQ(v.r, 1.0f);
        }
    }
}

TEST_F(Credits, WidthFollowsTheScreenShape)
{
    struct Case {
        int width, height;
        float halfWidth;
    } cases[] = {{1024, 768, 0.4125f}, {800, 600, 0.4125f}, {1280, 1024, 0.44f}, {1280, 720, 0.309375f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_FLOAT_EQ(creditsHalfWidth(c.width, c.height), c.halfWidth);
        // Drawn into the 1024 x 768 frame as if the display were c.width x c.height.
        const std::vector<Box> boxes = visiblePages(13333, c.width, c.height);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NEAR(boxes[0].left, (1 - c.halfWidth) * FrameWidth / 2, 0.01);
        EXPECT_NEAR(boxes[0].right, (1 + c.halfWidth) * FrameWidth / 2, 0.01);
    }
}

TEST_F(Credits, AddsOntoTheFrameEvenWithCulling)
{
    // A grey scene with back faces culled, as a scene may leave it.
    glClearColor(0.25f, 0.25f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    drawCredits(16000, FrameWidth, FrameHeight);
    glDisable(GL_CULL_FACE);
    std::vector<uint8_t> rgb(size_t(FrameWidth) * FrameHeight * 3);
    platformReadPixelsRGB(rgb.data(), FrameWidth, FrameHeight);
    const uint8_t grey = rgb[0];
    ASSERT_NEAR(grey, 64, 1);
    int brighter = 0;
    for (int y = 0; y < FrameHeight; ++y) {
        for (int x = 0; x < FrameWidth; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * FrameWidth + size_t(x)) * 3];
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;   // grey text stays grey
            ASSERT_GE(p[0], grey) << x << "," << y;
            if (x < 300 || x > 724) {
                ASSERT_EQ(p[0], grey) << x << "," << y;
            }
            brighter += p[0] > grey;
        }
    }
    EXPECT_GT(brighter, 5000);
}

TEST_F(Credits, StateAfterDrawing)
{
    // Whatever a scene frame left behind.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (GLenum unit : {GLenum(GL_TEXTURE0_ARB), GLenum(GL_TEXTURE1_ARB)}) {
        ext::glActiveTextureARB(unit);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(3, 3, 3);
    }
    glMatrixMode(GL_PROJECTION);
    glRotatef(20, 1, 0, 0);
    drawCredits(20000, FrameWidth, FrameHeight);

    GLint active = 0, front = 0, mode = 0, source = 0, destination = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glGetIntegerv(GL_FRONT_FACE, &front);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    EXPECT_EQ(front, GL_CCW);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));   // not touched
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_EQ(GLuint(bound), creditsTextures[1]);
    GLfloat projection[16], modelview[16], texture[16], colour[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (int i = 0; i < 16; ++i) {
        const float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(projection[i], identity) << i;
        EXPECT_EQ(modelview[i], identity) << i;   // both pages pushed and popped
        EXPECT_EQ(texture[i], identity) << i;
    }
    EXPECT_EQ(colour[0], 1.0f);
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    // Unit 1's texture matrix is not the credits' business; tidy it for the tests after.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(Credits, GoldenFrameAtClock90000)
{
    // The credits alone over a cleared frame, 16000 ms into their section.
    const std::vector<uint8_t> frame = drawnFrame([] { drawCredits(90000 - 74000, FrameWidth, FrameHeight); });
    const GoldenComparison result = compareWithGolden("credits_clock90000", frame, FrameWidth, FrameHeight, 4, 100);
    EXPECT_TRUE(result.passed) << result.message;
}
