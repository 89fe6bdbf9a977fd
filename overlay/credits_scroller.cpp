// The credits: both page textures rising from the bottom of the screen, one
// after the other, added onto the scene of the frame.
#include "overlay/overlay.h"
#include "overlay/overlay_local.h"
#include "platform/gl_entry.h"

#include <initializer_list>

using namespace overlay;

float overlay::creditsHalfWidth(int width, int height)
{
    return float(height) / float(width) * 0.55f;
}

float overlay::creditsOffset(uint32_t ms)
{
    return float(ms) * 0.15f / 1000.0f;   // 0.15 clip units, 7.5% of the screen height, per second
}

void drawCredits(uint32_t ms, int width, int height)
{
    const float halfWidth = creditsHalfWidth(width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The strips wind clockwise on screen; culling left on by the scene must keep them.
    glFrontFace(GL_CW);
    for (const GLenum unit : {GLenum(GL_TEXTURE0_ARB), GLenum(GL_TEXTURE1_ARB)}) {
        ext::glActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    ext::glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor3f(1, 1, 1);

    const float offset = creditsOffset(ms);
    for (int i = 0; i < 2; ++i) {
        glPushMatrix();
        glTranslatef(0, -2.0f - 2.0f * float(i) + offset, 0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, creditsTextures[i]);
        // Texture row 0, the bottom of the page image, at the bottom: the text reads upright.
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(0, 0);
        glVertex3f(-halfWidth, -1, 0);
        glTexCoord2f(0, 1);
        glVertex3f(-halfWidth, 1, 0);
        glTexCoord2f(1, 0);
        glVertex3f(halfWidth, -1, 0);
        glTexCoord2f(1, 1);
        glVertex3f(halfWidth, 1, 0);
        glEnd();
        glPopMatrix();
    }
    // Depth testing is left as the scene had it; texturing stays on, on unit 0.
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
}
