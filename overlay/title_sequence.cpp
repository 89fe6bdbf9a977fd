// The title: three rotating chains of glowing spots pulsing around a fixed
// central glow, advanced per drawn frame.
#include "overlay/overlay.h"
#include "overlay/overlay_local.h"
#include "platform/gl_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace overlay;

float overlay::ringPhase[3] = {0, 6, 12};   // the rings start 120 frames apart
float overlay::titleAngle = 0;
unsigned int overlay::glowTexture = 0;

void fillGlowImage(uint8_t* pixels)
{
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c) {
            const int d = int(std::lround(std::sqrt(double((r - 129) * (r - 129) + (c - 129) * (c - 129)))));
            if (d >= 128) continue;
            const uint8_t v = uint8_t(std::min(255, 2 * (128 - d)));
            uint8_t* pixel = pixels + (r * 256 + c) * 4;
            pixel[0] = pixel[1] = pixel[2] = v;   // the fourth byte stays 0
        }
    }
}

void createGlowTexture()
{
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(256 * 256, 4));
    if (!pixels) return;   // out of memory: no glow texture, the title's squares draw untextured
    fillGlowImage(pixels);
    glEnable(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    glowTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    std::free(pixels);
}

void overlay::drawGlowQuad(float x, float y)
{
    glTranslatef(x, y, 0);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex3f(-3, -3, 0);
    glTexCoord2f(1, 0);
    glVertex3f(3, -3, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-3, 3, 0);
    glTexCoord2f(1, 1);
    glVertex3f(3, 3, 0);
    glEnd();
}

// Each step's move is x0 + xc * c, y0 + yc * c, on top of the steps before.
namespace {
struct ChainStep {
    float x0, xc, y0, yc;
};
const ChainStep chainSteps[8] = {
    {0, 0, 20, -1}, {0, 0, -40, 2}, {-20, 1, 20, -1}, {40, -2, 0, 0},
    {-5, 0, 15, -1}, {0, 0, -30, 2}, {-30, 2, 30, -2}, {0, 0, -30, 2},
};
}

void overlay::drawGlowChain(float c, float brightness)
{
    glColor3f(brightness, brightness, brightness);
    for (const ChainStep& step : chainSteps) drawGlowQuad(step.x0 + step.xc * c, step.y0 + step.yc * c);
}

void drawTitleSequence()
{
    // The texture matrix of whichever unit is active now.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glowTexture);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    ext::glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);   // unit 1 is left active; deliberate, what follows inherits it

    for (int j = 0; j < 3; ++j) {
        glLoadIdentity();
        glScalef(0.04f, 0.04f, 0.04f);
        glRotatef(titleAngle, 0, 0, 1);
        const float brightness = std::sin(ringPhase[j] * 0.05f);
        drawGlowChain(ringPhase[j], brightness);
        // Drawn once more at 18 or above, then restarted.
        if (ringPhase[j] >= 18) ringPhase[j] = 0;
        ringPhase[j] += 0.05f;
    }
    titleAngle += 0.5f;

    // The fixed central glow, 0.78 clip units wide.
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glScalef(0.13f, 0.13f, 0.13f);
    drawGlowQuad(0, 0);
}
