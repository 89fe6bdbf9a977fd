/*
 * Supplies the scene tests with an offscreen GL context, hand-made scene streams and small texture
 * directories. Each StreamBuilder call appends one record to a shared byte buffer, bytes() frames
 * the result, and parse() runs it through the engine's reader. The builder spells out the field
 * order itself instead of following the format table, so a change to a record's layout has to be
 * made here as well.
 */
#include "scene_test_support.h"
#include "platform/gl_entry.h"
#include "platform/platform.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

bool useSceneGl()
{
    // The context comes first, since the entry points below are looked up through the platform's
    // GL.
    if (!useOffscreenGl(TestFrameWidth, TestFrameHeight)) return false;
    if (!ext::glActiveTextureARB) {
        ext::glActiveTextureARB =
            reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(platformGlProcAddress("glActiveTextureARB"));
        ext::glMultiTexCoord2fARB =
            reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(platformGlProcAddress("glMultiTexCoord2fARB"));
    }
    return ext::glActiveTextureARB && ext::glMultiTexCoord2fARB;
}

// One length byte, then the characters without a terminator: vel.ptx becomes 07 and seven bytes. A
// name therefore has to stay within 255 characters.
void StreamBuilder::name(const char* text)
{
    out.u8(uint32_t(std::strlen(text)));
    out.raw(text, std::strlen(text));
}

void StreamBuilder::placement(float tx, float ty, float tz, float sx, float sy, float sz, float rx, float ry, float rz)
{
    for (float f : {tx, ty, tz, sx, sy, sz, rx, ry, rz}) out.f32(f);
}

void StreamBuilder::box(uint16_t object, uint32_t u, uint32_t v, float sx, float sy, float sz)
{
    head(RecordBox, object);
    // The third count is fixed at 1; callers choose only the first two.
    out.u32(u); out.u32(v); out.u32(1);
    placement(0, 0, 0, sx, sy, sz, 0, 0, 0);
}

void StreamBuilder::sphere(uint16_t object, uint32_t rings, uint32_t segments)
{
    head(RecordSphere, object);
    out.u32(rings); out.u32(segments);
    placement(0, 0, 0, 1, 1, 1, 0, 0, 0);
}

void StreamBuilder::cylinder(uint16_t object, uint32_t segments, uint32_t rows)
{
    head(RecordCylinder, object);
    out.u32(segments); out.u32(rows);
    placement(0, 0, 0, 1, 1, 1, 0, 0, 0);
}

void StreamBuilder::light(float x, float y, float z, float r, float g, float b, float ambient, float diffuse,
                          float specular)
{
    head(RecordLight, 0);
    for (float f : {x, y, z, r, g, b, ambient, diffuse, specular}) out.f32(f);
    out.u8(0);
}

// A mapping of 0 means that no name follows, so the texture argument is then ignored. Both
// mappings and the four bytes come before the names: base mapping 1 with gris.ptx and add mapping
// 0 ends in 08 and that one name.
void StreamBuilder::material(uint16_t object, uint32_t baseMapping, const char* baseTexture, uint32_t addMapping,
                             const char* addTexture, uint8_t s, uint8_t t, uint8_t r)
{
    head(RecordMaterial, object);
    out.u32(baseMapping); out.u32(addMapping);
    out.u8(s); out.u8(t); out.u8(r); out.u8(0);
    if (baseMapping) name(baseTexture);
    if (addMapping) name(addTexture);
}

void StreamBuilder::transform(uint16_t object, uint32_t mode, float x, float y, float z)
{
    head(RecordTransform, object);
    // The mode is stored after the three floats, although it comes before them in the parameters.
    out.f32(x); out.f32(y); out.f32(z); out.u32(mode);
}

void StreamBuilder::deform(uint16_t object, uint32_t mode, float x, float y, float z, float divisor, const char* texture)
{
    head(RecordDeform, object);
    for (float f : {x, y, z, divisor}) out.f32(f);
    out.u32(0);
    out.u32(mode);
    // Unlike a material's, this name is written whatever the mode is.
    name(texture);
}

void StreamBuilder::copy(uint16_t object, uint32_t source)
{
    head(RecordCopyObject, object);
    out.u32(source);
}

void StreamBuilder::flip(uint16_t object)
{
    head(RecordFlipFaces, object);
}

// Adds three bytes around the records: 0x80, the record count and the closing 0x78. An empty
// builder gives 80 00 78. The count is a single byte, so a stream can hold at most 255 records.
std::vector<uint8_t> StreamBuilder::bytes() const
{
    std::vector<uint8_t> stream(out.bytes.size() + 3);
    stream[0] = 0x80;
    stream[1] = uint8_t(records);
    std::copy(out.bytes.begin(), out.bytes.end(), stream.begin() + 2);
    stream.back() = 0x78;
    return stream;
}

std::vector<SceneRecord> parse(const std::vector<uint8_t>& bytes)
{
    std::vector<SceneRecord> records;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(readSceneRecords(bytes.data(), uint32_t(bytes.size()), &records));
    return records;
}

AssetDirectory testDirectory(const std::vector<const char*>& names)
{
    // One cells record (the plasma script): a small, valid texture.
    static const uint8_t blob[36] = {0x81, 0x01, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0xDD, 0x0F, 0xFF, 0xFF, 0xFF, 0x00, 0xBB, 0x37, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x60, 0x0A, 0x00, 0x00, 0x00, 0x03};
    // Zeroing the directory leaves unused rows empty and ends each name, since strncpy below never
    // touches the last byte.
    AssetDirectory directory{};
    for (size_t i = 0; i < names.size() && i < size_t(AssetDirectoryRows); ++i) {
        std::strncpy(directory.rows[i].name, names[i], sizeof directory.rows[i].name - 1);
        // The rows share one static blob, so the pointers stay valid after the directory is
        // returned.
        directory.rows[i].blob = blob;
        directory.rows[i].size = sizeof blob;
    }
    return directory;
}
