// The credits pages: 27 text lines each, rasterised one by one at one bit per
// pixel into full-page images, added up, softened and uploaded as textures.
#include "content/content.h"
#include "overlay/overlay.h"
#include "overlay/overlay_local.h"
#include "platform/platform.h"

#include "platform/gl_entry.h"

#include <cstdlib>
#include <cstring>

using namespace overlay;

unsigned int creditsTextures[2];

int overlay::nextTextLine(const char* text, int textSize, int* position, char line[LineBufferSize])
{
    std::memset(line, 0, LineBufferSize);
    int copied = 0;
    while (copied < LineBufferSize && *position < textSize) {
        const char c = text[(*position)++];
        if (c == '\n') return copied - 1;   // the terminator stays in the buffer
        line[copied++] = c;
    }
    // No line feed: all 256 characters but the last count, or the text ran out.
    return copied == LineBufferSize ? LineBufferSize - 1 : copied;
}

TextLineLayout overlay::textLineLayout(int lineIndex, bool isFirstPage)
{
    if (lineIndex == 1) return isFirstPage ? TextLineLayout{20, 80} : TextLineLayout{40, 38};
    if (lineIndex == 25) return isFirstPage ? TextLineLayout{952, 38} : TextLineLayout{950, 45};
    // Line 26 starts at 990 and overhangs the bottom of the page; deliberate: the
    // pages are written for these rows, and the credits goldens hold them.
    return {38 * lineIndex + 2, 38};
}

void overlay::rasterizeTextLine(int x, int y, int height, const char* line, const char* face, uint8_t* image, int width,
                       int rows, int count)
{
    std::memset(image, 0, size_t(width) * size_t(rows) * 4);
    // A face that cannot be found leaves the line black, as a missing font would.
    platformDrawMonoText(face, height, x, y, line, count, image, width, rows);
}

void overlay::renderTextPage(uint8_t* page, const char* text, int textSize, bool isFirstPage,
                    CaptionLineCallback beforeEachLine)
{
    // Each line straight onto the page: a lit pixel is 255, 255, 255, 0 and a
    // page byte 0 or 255 with alpha 0, so writing it is adding it with
    // saturation, without a page-sized line image to clear and add per line.
    std::memset(page, 0, PageBytes);
    int position = 0;
    char line[LineBufferSize];
    for (int i = 0; i < PageLines; ++i) {
        if (beforeEachLine) beforeEachLine();
        const int count = nextTextLine(text, textSize, &position, line);
        const TextLineLayout layout = textLineLayout(i, isFirstPage);
        // A face that cannot be found leaves the line black, as a missing font would.
        platformDrawMonoText(CaptionFace, layout.height, PageWidth / 2, layout.y, line, count, page, PageWidth,
                             PageRows);
    }
    softenImage(page, PageWidth, PageRows);
}

void overlay::renderTextPageReference(uint8_t* page, const char* text, int textSize, bool isFirstPage,
                             CaptionLineCallback beforeEachLine)
{
    std::memset(page, 0, PageBytes);
    uint8_t* lineImage = static_cast<uint8_t*>(std::malloc(PageBytes));
    if (!lineImage) return;
    int position = 0;
    char line[LineBufferSize];
    for (int i = 0; i < PageLines; ++i) {
        if (beforeEachLine) beforeEachLine();
        const int count = nextTextLine(text, textSize, &position, line);
        const TextLineLayout layout = textLineLayout(i, isFirstPage);
        rasterizeTextLine(PageWidth / 2, layout.y, layout.height, line, CaptionFace, lineImage, PageWidth, PageRows,
                          count);
        addImageSaturated(page, lineImage, PageBytes);
    }
    softenImage(page, PageWidth, PageRows);
    std::free(lineImage);
}

void buildCreditsTextures(CaptionLineCallback beforeEachLine)
{
    uint8_t* page = static_cast<uint8_t*>(std::calloc(PageBytes, 1));
    if (!page) return;
    glEnable(GL_TEXTURE_2D);
    glGenTextures(2, creditsTextures);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, creditsTextures[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        renderTextPage(page, creditsPages[i], creditsPageSizes[i], i == 0, beforeEachLine);
        // Uploaded as stored: blue lands in red and red in blue, which grey
        // text does not show, and alpha is 0 everywhere.
        glTexImage2D(GL_TEXTURE_2D, 0, 4, PageWidth, PageRows, 0, GL_RGBA, GL_UNSIGNED_BYTE, page);
    }
    std::free(page);
    glDisable(GL_TEXTURE_2D);
}
