// The loading bar as the show draws it: white, in window pixels from the
// top-left corner, and without changing the GL state loading goes on with.
#include "app/app.h"
#include "platform/platform.h"
#include "support/support.h"

#include "platform/gl_entry.h"
#include <gtest/gtest.h>

#include <vector>

namespace {
// Draws the bar into a small offscreen GL surface and checks it two ways: pixel by pixel at
// several progress values, then by comparing GL state after a single draw. Both tests skip without
// offscreen GL and set the global screen size to the surface's before drawing.
constexpr int Width = 320;
constexpr int Height = 240;
}

TEST(LoadingIndicator, WhiteBarInWindowPixels)
{
    SKIP_WITHOUT_GL(useOffscreenGl(Width, Height), "no offscreen GL");
    screenWidth = Width;
    screenHeight = Height;
    std::vector<uint8_t> rgb(size_t(Width) * Height * 3);
    for (int progress : {0, 4, 100, 216}) {
        SCOPED_TRACE(progress);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        showCalls().drawLoadingIndicator(progress);
        platformReadPixelsRGB(rgb.data(), Width, Height);
        int wrong = 0, lit = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                // Half-open ranges: progress 100 covers x 6 to 105 and y 182 to 201, which is 2000
                // lit pixels; progress 0 covers none.
                const bool inside = x >= 6 && x < 6 + progress && y >= 182 && y < 202;
                const uint8_t* p = &rgb[(size_t(y) * Width + x) * 3];
                const uint8_t want = inside ? 255 : 0;
                wrong += p[0] != want || p[1] != want || p[2] != want;
                lit += p[0] != 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(lit, progress * 20);
    }
}

TEST(LoadingIndicator, LeavesTheStateAsItFoundIt)
{
    SKIP_WITHOUT_GL(useOffscreenGl(Width, Height), "no offscreen GL");
    screenWidth = Width;
    screenHeight = Height;
    // What the credits pages' upload may leave between two lines.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // An offset modelview shows up a draw that leaves identity behind, which the identity
    // projection could not.
    glTranslatef(1, 2, 3);

    showCalls().drawLoadingIndicator(120);

    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat colour[4], projection[16], modelview[16];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    // Matrices come back column by column: elements 0, 5, 10 and 15 are the diagonal, and 12 to 14
    // hold the translation.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_FLOAT_EQ(modelview[12], 1);
    EXPECT_FLOAT_EQ(modelview[13], 2);
    EXPECT_FLOAT_EQ(modelview[14], 3);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // Modelview is still the current matrix if the checks above held, so this drops the
    // translation.
    glLoadIdentity();
}
