// Scene streams: the record reader and the limits a stream must keep.
//
// A stream is a lead byte, a record count (u8) and the records back to back,
// little-endian, each a type (u8), an object index (u16) and its payload.
// The reader knows the stream's length: a record that runs past it ends the
// parse with false, so embedded data can never be read out of bounds.
#include "scene/scene_local.h"

#include <cstring>

namespace {
struct ByteCursor {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t at;
    bool overrun;

    // Copies `n` raw bytes; past the end it fills zeros and flags the overrun.
    void copy(void* out, uint32_t n)
    {
        if (overrun || size - at < n) {
            overrun = true;
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, bytes + at, n);
        at += n;
    }
    uint8_t u8() { uint8_t v; copy(&v, 1); return v; }
    uint16_t u16() { uint8_t b[2]; copy(b, 2); return uint16_t(b[0] | b[1] << 8); }
    uint32_t u32()
    {
        uint8_t b[4];
        copy(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    float f32()
    {
        uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // A u8 length and that many bytes, stored zero-terminated (at most 255 bytes fit).
    void name(char* out)
    {
        uint8_t length = u8();
        copy(out, length);
        out[length] = 0;
    }
};

void readPlacement(ByteCursor& in, SceneRecord& r)
{
    r.tx = in.f32(); r.ty = in.f32(); r.tz = in.f32();
    r.sx = in.f32(); r.sy = in.f32(); r.sz = in.f32();
    r.rx = in.f32(); r.ry = in.f32(); r.rz = in.f32();
}

void readRecord(ByteCursor& in, SceneRecord& r)
{
    r.type = in.u8();
    r.objectIndex = in.u16();
    switch (r.type) {
    case RecordSphere:
        r.rings = in.u32();
        r.segments = in.u32();
        readPlacement(in, r);
        break;
    case RecordBox:
        r.countU = in.u32();
        r.countV = in.u32();
        r.thirdCount = in.u32();
        readPlacement(in, r);
        break;
    case RecordCylinder:
        r.segments = in.u32();
        r.rows = in.u32();
        readPlacement(in, r);
        break;
    case RecordLight:
        r.x = in.f32(); r.y = in.f32(); r.z = in.f32();
        r.r = in.f32(); r.g = in.f32(); r.b = in.f32();
        r.ambient = in.f32(); r.diffuse = in.f32(); r.specular = in.f32();
        r.hasName = in.u8();
        if (r.hasName != 0) in.name(r.name0);
        break;
    case RecordDeform:
        r.p0 = in.f32(); r.p1 = in.f32(); r.p2 = in.f32(); r.p3 = in.f32();
        r.hasExtra = in.u32();
        if (r.hasExtra != 0) r.extra = in.f32();
        r.mode = in.u32();
        in.name(r.name0);
        break;
    case RecordTransform:
        r.x = in.f32(); r.y = in.f32(); r.z = in.f32();
        r.mode = in.u32();
        break;
    case RecordMaterial:
        r.mode0 = in.u32();
        r.mode1 = in.u32();
        r.repeatS = in.u8(); r.repeatT = in.u8(); r.repeatR = in.u8(); r.reserved = in.u8();
        if (r.mode0 != 0) in.name(r.name0);
        if (r.mode1 != 0) in.name(r.name1);
        break;
    case RecordCopyObject:
        r.sourceIndex = in.u32();
        break;
    default:   // FlipFaces and every unknown type: type and index only
        break;
    }
}
}

bool readSceneRecords(const uint8_t* stream, uint32_t size, std::vector<SceneRecord>* records)
{
    records->clear();
    ByteCursor in{stream, size, 0, false};
    in.u8();   // lead byte, not interpreted
    const uint8_t count = in.u8();
    if (in.overrun) return false;
    records->reserve(count);
    for (int i = 0; i < count; ++i) {
        SceneRecord record{};
        readRecord(in, record);
        if (in.overrun) return false;
        records->push_back(record);
    }
    return true;
}

static bool knownTexture(const AssetDirectory& textures, const char* name)
{
    return findAsset(textures, name) != nullptr;
}

bool sceneRecordsWithinLimits(const std::vector<SceneRecord>& records, const AssetDirectory& textures)
{
    if (records.size() > size_t(SceneMaxRecords)) return false;
    bool created[SceneObjectSlots] = {};
    int lights = 0;
    for (const SceneRecord& r : records) {
        if (r.objectIndex >= SceneObjectSlots) return false;
        uint64_t vertices = 0, indices = 0;
        bool sized = true;
        switch (r.type) {
        case RecordSphere: sized = sphereSize(r.rings, r.segments, &vertices, &indices); break;
        case RecordBox: sized = boxSize(r.countU, r.countV, &vertices, &indices); break;
        case RecordCylinder: sized = cylinderSize(r.segments, r.rows, &vertices, &indices); break;
        case RecordLight:
            if (++lights > SceneMaxLights) return false;
            break;
        case RecordDeform:
            if (!created[r.objectIndex] || !knownTexture(textures, r.name0)) return false;
            break;
        case RecordMaterial:
            if (r.mode0 != 0 && !knownTexture(textures, r.name0)) return false;
            if (r.mode1 != 0 && !knownTexture(textures, r.name1)) return false;
            break;
        case RecordCopyObject:
            if (r.sourceIndex >= uint32_t(SceneObjectSlots)) return false;
            created[r.objectIndex] = true;
            break;
        default:
            break;
        }
        if (r.type == RecordSphere || r.type == RecordBox || r.type == RecordCylinder) {
            if (!sized || vertices > ObjectMaxVertices || indices > ObjectMaxIndices) return false;
            created[r.objectIndex] = true;
        }
    }
    return true;
}
