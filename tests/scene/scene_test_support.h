// Shared by the scene tests: stream building, an offscreen GL context with the
// multitexture entry points, and small mesh helpers.
#pragma once

#include "scene/car_park.h"
#include "scene/scene_local.h"
#include "tools/contentc/contentc.h"

#include <cstdint>
#include <vector>

using namespace scene;

// Offscreen GL of the tests' frame size, with ext:: entry points set; false without GL.
constexpr int TestFrameWidth = 256;
constexpr int TestFrameHeight = 192;
bool useSceneGl();

// A stream: lead byte, record count, then the records written by the caller.
struct StreamBuilder {
    ByteWriter out;
    int records = 0;
    void head(uint8_t type, uint16_t object) { out.u8(type); out.u16(object); ++records; }
    void name(const char* text);
    void placement(float tx, float ty, float tz, float sx, float sy, float sz, float rx, float ry, float rz);
    void box(uint16_t object, uint32_t u, uint32_t v, float sx = 1, float sy = 1, float sz = 1);
    void sphere(uint16_t object, uint32_t rings, uint32_t segments);
    void cylinder(uint16_t object, uint32_t segments, uint32_t rows);
    void light(float x, float y, float z, float r, float g, float b, float ambient, float diffuse, float specular);
    void material(uint16_t object, uint32_t baseMapping, const char* baseTexture, uint32_t addMapping, const char* addTexture,
                  uint8_t s = 1, uint8_t t = 1, uint8_t r = 1);
    void transform(uint16_t object, uint32_t mode, float x, float y, float z);
    void deform(uint16_t object, uint32_t mode, float x, float y, float z, float divisor, const char* texture);
    void copy(uint16_t object, uint32_t source);
    void flip(uint16_t object);
    std::vector<uint8_t> bytes() const;   // with the head and the 0x78 tail
};

std::vector<SceneRecord> parse(const std::vector<uint8_t>& bytes);

// A directory of the given names over one shared dummy blob.
AssetDirectory testDirectory(const std::vector<const char*>& names);
