// Reading the current framebuffer back, the same for every backend.
#include "platform/gl_entry.h"
#include "platform/platform.h"

void platformReadPixelsRGB(uint8_t* rgb, int width, int height)
{
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // GL reads bottom-up; callers want the top row first.
    const int stride = width * 3;
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rgb + top * stride;
        uint8_t* b = rgb + bottom * stride;
        for (int i = 0; i < stride; ++i) {
            uint8_t t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}
