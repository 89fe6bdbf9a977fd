// PNG files over zlib alone, for builds without libpng (the Windows build):
// written as 8-bit RGB, unfiltered; read as 8-bit RGB or RGBA without
// interlacing, which is what the tool and libpng's simple writer make.
#include "tools/tool.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Appends the most significant byte first, as PNG wants whatever the host: 640 becomes 00 00 02
// 80.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Appends one chunk: length, four type letters, data, CRC. The length counts the data alone, while
// the CRC covers type and data, so `start` is taken after the length is written and the CRC runs
// over size + 4 bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size)
{
    put32(out, uint32_t(size));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(size + 4))));
}

// Picks whichever of left (a), up (b) and corner (c) lies nearest to a + b - c. Ties go to a, then
// b, and decoding depends on that order. For 10, 20, 12 the estimate is 18, the distances are 8, 2
// and 6, and 20 is returned.
int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
}

bool writePngRGB(const std::string& path, const uint8_t* rgb, int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    const size_t stride = size_t(width) * 3;
    // One filter byte precedes each row: a 4 by 2 image takes (12 + 1) * 2 = 26 bytes.
    std::vector<uint8_t> raw((stride + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw[size_t(y) * (stride + 1)] = 0;   // no filter
        std::memcpy(&raw[size_t(y) * (stride + 1) + 1], rgb + size_t(y) * stride, stride);
    }
    // Room for the worst case. compress2 lowers packedSize to the bytes really used, which is why
    // IDAT is given packedSize and not packed.size().
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;

    std::vector<uint8_t> out(signature, signature + 8);
    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, no filter method, no interlace
    chunk(out, "IHDR", header.data(), header.size());
    chunk(out, "IDAT", packed.data(), packedSize);
    chunk(out, "IEND", nullptr, 0);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

bool readPngRGB(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height)
{
    std::vector<uint8_t> file;
    if (!readFileBytes(path, &file) || file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) return false;
    uint32_t w = 0, h = 0;
    int channels = 0;
    std::vector<uint8_t> packed;
    // Twelve bytes is the least a chunk takes: length, type and CRC around no data.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t size = get32(&file[at]);
        // Compared by subtraction, which the loop condition keeps from going below zero; adding
        // `size` to `at` could wrap where size_t has 32 bits.
        if (size > file.size() - at - 12) return false;
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = &file[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && size >= 13) {
            w = get32(data);
            h = get32(data + 4);
            // 8 bits per channel, RGB or RGBA, no interlacing: all the tool reads.
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0) return false;
            channels = data[9] == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The compressed stream may be split over several IDAT chunks, so they are joined in
            // file order and inflated once.
            packed.insert(packed.end(), data, data + size);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += size_t(size) + 12;
    }
    // `channels` is still 0 when no usable IHDR came before the end.
    if (!channels || w == 0 || h == 0 || w > 65536 || h > 65536) return false;
    const size_t stride = size_t(w) * size_t(channels);
    std::vector<uint8_t> raw((stride + 1) * h);
    uLongf rawSize = uLongf(raw.size());
    // A stream that inflates cleanly but to fewer bytes is refused too, or the missing rows would
    // pass as zeros.
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size())
        return false;
    // Undo each row's filter against the row above (zeros above the first).
    std::vector<uint8_t> previous(stride, 0), row(stride);
    rgb->assign(size_t(w) * h * 3, 0);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours are taken one whole pixel back, so red is paired with red, and from the
            // decoded `row`, not from `in`. The first pixel has zeros to its left.
            const int left = i >= size_t(channels) ? row[i - channels] : 0;
            const int up = previous[i];
            const int corner = i >= size_t(channels) ? previous[i - channels] : 0;
            int value = in[i];
            switch (filter) {
            case 0: break;
            case 1: value += left; break;
            case 2: value += up; break;
            case 3: value += (left + up) / 2; break;
            case 4: value += paeth(left, up, corner); break;
            default: return false;
            }
            // The sum wraps modulo 256, as the filters are defined: 200 + 100 gives 44.
            row[i] = uint8_t(value);
        }
        // Alpha is dropped only here; the filters above need the rows with all their channels.
        for (uint32_t x = 0; x < w; ++x)
            std::memcpy(&(*rgb)[(size_t(y) * w + x) * 3], &row[size_t(x) * channels], 3);
        previous.swap(row);
    }
    *width = int(w);
    *height = int(h);
    return true;
}
