// Text through GDI: the caption lines into a monochrome memory bitmap read
// back with GetDIBits, and the texture text anti-aliased into a 32-bit DIB
// section. A positive font height is GDI's character cell height.
#include "platform/win32/win32_local.h"
#include "platform/platform.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace platform;

namespace {
// GDI objects may be used from any thread, but one drawing at a time keeps
// the font cache and the scratch memory simple.
std::mutex fontMutex;

HFONT makeFont(const char* face, int height)
{
    if (!face || height <= 0) return nullptr;
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

// A memory context with `font` selected; releases both when it goes.
struct FontContext {
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previousFont = nullptr;
    FontContext(const char* face, int height)
    {
        font = makeFont(face, height);
        if (!font) return;
        dc = CreateCompatibleDC(nullptr);
        if (dc) previousFont = SelectObject(dc, font);
    }
    ~FontContext()
    {
        if (dc) {
            SelectObject(dc, previousFont);
            DeleteDC(dc);
        }
        if (font) DeleteObject(font);
    }
    bool ok() const { return dc && font; }
};
}

bool platformFontMetrics(const char* face, int height, FontMetrics* metrics)
{
    std::lock_guard<std::mutex> lock(fontMutex);
    FontContext context(face, height);
    TEXTMETRICA text{};
    if (!context.ok() || !GetTextMetricsA(context.dc, &text)) return false;
    metrics->pixelsPerEm = int(text.tmHeight - text.tmInternalLeading);
    metrics->baseline = int(text.tmAscent);
    return metrics->pixelsPerEm > 0;
}

// Windows names the face GDI chose, not a file.
const char* platformFontFile(const char* face)
{
    static std::string names[8];
    static std::string asked[8];
    static int count;
    std::lock_guard<std::mutex> lock(fontMutex);
    for (int i = 0; i < count; ++i)
        if (asked[i] == (face ? face : "")) return names[i].c_str();
    FontContext context(face, 16);
    char name[LF_FACESIZE] = "";
    if (!context.ok() || !GetTextFaceA(context.dc, sizeof name, name)) return "";
    if (count == 8) return "";
    asked[count] = face;
    names[count] = name;
    return names[count++].c_str();
}

bool platformDrawTextAntialiased(const char* face, int cellHeight, const char* text, uint32_t colour,
                                 uint32_t* pixels, int width, int height)
{
    if (!face || !text || !pixels || cellHeight <= 0 || width <= 0 || height <= 0) return false;
    std::lock_guard<std::mutex> lock(fontMutex);
    FontContext context(face, cellHeight);
    if (!context.ok()) return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top row first, as the caller's pixels are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP surface = CreateDIBSection(context.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!surface || !bits) return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::memcpy(bits, pixels, bytes);   // the glyphs blend over what the caller left
    HGDIOBJ previous = SelectObject(context.dc, surface);
    SetBkMode(context.dc, TRANSPARENT);
    SetTextColor(context.dc, RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    SetTextAlign(context.dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    TextOutA(context.dc, 0, 0, text, int(std::strlen(text)));
    GdiFlush();
    const uint32_t* drawn = static_cast<const uint32_t*>(bits);
    for (size_t p = 0; p < size_t(width) * size_t(height); ++p) pixels[p] = drawn[p] & 0x00FFFFFF;
    SelectObject(context.dc, previous);
    DeleteObject(surface);
    return true;
}

bool platformDrawMonoText(const char* face, int height, int x, int y, const char* text, int count,
                          uint8_t* image, int width, int rows)
{
    if (!image || width <= 0 || rows <= 0) return false;
    std::lock_guard<std::mutex> lock(fontMutex);
    FontContext context(face, height);
    if (!context.ok()) return false;
    if (count <= 0 || !text) return true;

    // Compatible with a fresh memory context, a bitmap is monochrome: the
    // glyphs come out in pure black and white whatever quality the font asks.
    HBITMAP bitmap = CreateCompatibleBitmap(context.dc, width, rows);
    if (!bitmap) return false;
    HGDIOBJ previous = SelectObject(context.dc, bitmap);
    RECT all{0, 0, width, rows};
    FillRect(context.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(context.dc, TRANSPARENT);
    SetTextColor(context.dc, RGB(255, 255, 255));
    SetTextAlign(context.dc, TA_CENTER | TA_TOP | TA_NOUPDATECP);
    TextOutA(context.dc, x, y, text, count);
    SelectObject(context.dc, previous);   // GetDIBits wants the bitmap selected nowhere

    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = rows;   // bottom-up, as the image is stored
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    std::vector<uint32_t> lit(size_t(width) * size_t(rows));
    const int read = GetDIBits(context.dc, bitmap, 0, UINT(rows), lit.data(), reinterpret_cast<BITMAPINFO*>(&info),
                               DIB_RGB_COLORS);
    DeleteObject(bitmap);
    if (read != rows) return false;
    // Lit pixels become FF FF FF 00; the others keep what the caller left.
    static const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0x00};
    for (size_t p = 0; p < lit.size(); ++p)
        if (lit[p] & 0x00FFFFFF) std::memcpy(image + p * 4, white, 4);
    return true;
}
