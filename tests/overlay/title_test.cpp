// The title: the glow image, what one frame submits (through GL feedback),
// the per-frame counters, the state it leaves, and a golden frame.
#include "overlay/overlay.h"
#include "overlay/overlay_local.h"
#include "overlay_fixture.h"

#include "platform/gl_entry.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace overlay;

namespace {

void resetTitle(float p0 = 0, float p1 = 6, float p2 = 12, float angle = 0)
{
    ringPhase[0] = p0;
    ringPhase[1] = p1;
    ringPhase[2] = p2;
    titleAngle = angle;
}

// Clip coordinates of the 1024 x 768 frame to window pixels.
float windowX(float clipX) { return (clipX + 1) * FrameWidth / 2; }
float windowY(float clipY) { return (clipY + 1) * FrameHeight / 2; }

class Title : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_GL(overlayGlReady(), "no offscreen GL with the two multitexture extensions");
    }
    void TearDown() override { resetTitle(); }
};

}

TEST(GlowImage, RadialRamp)
{
    std::vector<uint8_t> image(256 * 256 * 4, 0);
    fillGlowImage(image.data());
    struct Case {
        int row, column;
        uint8_t value;
    } cases[] = {
        {129, 129, 255},   // centre: 256 limited to 255
        {129, 128, 254},   {130, 130, 254},   // distance 1.41 rounds to 1
        {130, 131, 252},   // 2.24 rounds to 2
        {131, 131, 250},   // 2.83 rounds to 3
        {129, 2, 2},       {2, 129, 2},       {129, 1, 0},   // distances 127, 127, 128
        {0, 0, 0},         {0, 255, 0},       {255, 0, 0},   {255, 255, 0},
        {39, 39, 2},       // 127.28 rounds to 127
    };
    for (const Case& c : cases) {
        const uint8_t* p = &image[size_t(c.row * 256 + c.column) * 4];
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(p[0], c.value);
        EXPECT_EQ(p[1], c.value);
        EXPECT_EQ(p[2], c.value);
        EXPECT_EQ(p[3], 0);
    }
    for (size_t i = 3; i < image.size(); i += 4) ASSERT_EQ(image[i], 0) << "alpha of pixel " << i / 4;
}

TEST_F(Title, FirstFrameDrawsTwentyFiveSquares)
{
    resetTitle();
    const std::vector<FeedbackPolygon> polygons = captureFeedback(drawTitleSequence);
    ASSERT_EQ(polygons.size(), 50u);   // 25 strips of two triangles, none clipped
    // Ring 0 at phase 0 is black (invisible when added); rings 1 and 2 at sin(0.3) and sin(0.6).
    const float brightness[4] = {0, 0.2955202f, 0.5646425f, 1};
    for (int quad = 0; quad < 25; ++quad) {
        for (int k = 0; k < 2; ++k) {
            for (const FeedbackVertex& v : polygons[size_t(quad * 2 + k)]) {
                ASSERT_NEAR(v.r, brightness[quad / 8], 1e-5) << "square " << quad;
                ASSERT_EQ(v.r, v.g);
                ASSERT_EQ(v.r, v.b);
            }
        }
    }
    // Ring 1 at phase 6: its accumulated moves, scaled by 0.04.
    const float centres[8][2] = {{0, 0.56f},     {0, -0.56f},     {-0.56f, 0},     {0.56f, 0},
                                 {0.36f, 0.36f}, {0.36f, -0.36f}, {-0.36f, 0.36f}, {-0.36f, -0.36f}};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("ring 1, square " + std::to_string(k));
        const Box box = boxOf(polygons, size_t(16 + 2 * k), 2);
        EXPECT_NEAR((box.left + box.right) / 2, windowX(centres[k][0]), 0.01);
        EXPECT_NEAR((box.bottom + box.top) / 2, windowY(centres[k][1]), 0.01);
        EXPECT_NEAR(box.right - box.left, 0.24f * FrameWidth / 2, 0.01);
        EXPECT_NEAR(box.top - box.bottom, 0.24f * FrameHeight / 2, 0.01);
    }
    // The central glow: 0.78 clip units wide, in the middle.
    const Box centre = boxOf(polygons, 48, 2);
    EXPECT_NEAR(centre.left, windowX(-0.39f), 0.01);
    EXPECT_NEAR(centre.right, windowX(0.39f), 0.01);
    EXPECT_NEAR(centre.bottom, windowY(-0.39f), 0.01);
    EXPECT_NEAR(centre.top, windowY(0.39f), 0.01);
    // Texture (0, 0) at the lower left of each square, (1, 1) at the upper right.
    for (const FeedbackPolygon& polygon : {polygons[48], polygons[49]}) {
        for (const FeedbackVertex& v : polygon) {
            EXPECT_EQ(v.s, v.x < windowX(0) ? 0.0f : 1.0f);
            EXPECT_EQ(v.t, v.y < windowY(0) ? 0.0f : 1.0f);
        }
    }
    EXPECT_FLOAT_EQ(ringPhase[0], 0.05f);
    EXPECT_FLOAT_EQ(ringPhase[1], 6.05f);
    EXPECT_FLOAT_EQ(ringPhase[2], 12.05f);
    EXPECT_FLOAT_EQ(titleAngle, 0.5f);
}

TEST_F(Title, TurnsWithTheAngle)
{
    resetTitle(0, 6, 12, 90);
    const std::vector<FeedbackPolygon> polygons = captureFeedback(drawTitleSequence);
    ASSERT_EQ(polygons.size(), 50u);
    // Ring 1's first square, (0, 0.56) turned by 90 degrees.
    const Box box = boxOf(polygons, 16, 2);
    EXPECT_NEAR((box.left + box.right) / 2, windowX(-0.56f), 0.01);
    EXPECT_NEAR((box.bottom + box.top) / 2, windowY(0), 0.01);
    // The central glow does not turn.
    const Box centre = boxOf(polygons, 48, 2);
    EXPECT_NEAR(centre.right - centre.left, 0.78f * FrameWidth / 2, 0.01);
    EXPECT_FLOAT_EQ(titleAngle, 90.5f);
}

TEST_F(Title, RingsRestartAfterReaching18)
{
    // Each ring: the phase it is drawn at, and the phase it has afterwards.
    struct Case {
        float before;
        float after;
    } rings[3] = {{17.99f, 18.04f}, {18.0f, 0.05f}, {18.04f, 0.05f}};
    resetTitle(rings[0].before, rings[1].before, rings[2].before);
    const std::vector<FeedbackPolygon> polygons = captureFeedback(drawTitleSequence);
    ASSERT_EQ(polygons.size(), 50u);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE("ring " + std::to_string(j));
        // Drawn once more at its phase, then restarted.
        EXPECT_NEAR(polygons[size_t(16 * j)][0].r, std::sin(double(rings[j].before) * 0.05), 1e-5);
        EXPECT_NEAR(ringPhase[j], rings[j].after, 1e-5);
    }
    // The next frame draws the restarted rings almost black.
    const std::vector<FeedbackPolygon> next = captureFeedback(drawTitleSequence);
    EXPECT_NEAR(next[16][0].r, std::sin(0.05 * 0.05), 1e-5);
    EXPECT_NEAR(next[32][0].r, std::sin(0.05 * 0.05), 1e-5);
    EXPECT_NEAR(ringPhase[0], 0.05f, 1e-5);
}

TEST_F(Title, LeavesUnitOneActiveAndTheGlowBound)
{
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_2D);
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_GEN_S);
    glMatrixMode(GL_TEXTURE);
    glScalef(2, 2, 2);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glRotatef(30, 0, 0, 1);
    drawTitleSequence();

    GLint active = 0, mode = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));   // unit 1
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_EQ(GLuint(bound), glowTexture);
    GLfloat projection[16], texture[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(projection[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(texture[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
}

TEST_F(Title, GoldenFrame100)
{
    // The state start-up leaves for the title: additive blending, nothing else on.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    resetTitle();
    for (int n = 1; n < 100; ++n) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawTitleSequence();
    }
    const std::vector<uint8_t> frame = drawnFrame(drawTitleSequence);
    const GoldenComparison result = compareWithGolden("title_frame100", frame, FrameWidth, FrameHeight, 4, 100);
    EXPECT_TRUE(result.passed) << result.message;
}
