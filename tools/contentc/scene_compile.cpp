// Scene sources (NAME.scn.txt) to stored scene streams: one record a line,
// the record type by name, named fields, every check the loader makes
// reported at its line.
#include "tools/contentc/contentc.h"
#include "tools/contentc/scene_format.h"

#include <cmath>
#include <cstring>

using namespace scenefmt;

namespace {
struct SceneCompiler {
    const std::string& file;
    const std::vector<std::string>& textures;
    Diagnostics& diag;
    ByteWriter out;
    bool created[SceneObjectSlots] = {};
    int lights = 0;
};

float real(RecordReader& in, const char* key, float fallback, bool required = false)
{
    if (!required && !in.has(key)) return fallback;
    const double v = in.real(key);
    if (!std::isfinite(v) || !std::isfinite(float(v))) {
        in.error(std::string("'") + key + "' does not fit a 32-bit float");
        return fallback;
    }
    return float(v);
}

// A mode given by name or as a stored number.
uint32_t mode(RecordReader& in, const char* key, const char* const* names, int count, int64_t fallback,
              bool required)
{
    const Field* f = in.has(key) ? in.find(key) : nullptr;
    if (!f) {
        if (required) in.error("'" + in.record.name + "' needs the field '" + key + "'");
        return uint32_t(fallback);
    }
    for (int i = 0; i < count; ++i)
        if (names[i] && f->value == names[i]) return uint32_t(i);
    int64_t v = 0;
    if (parseInteger(f->value, &v) && v >= 0 && v <= 0xFFFFFFFFll) return uint32_t(v);
    std::string known;
    for (int i = 0; i < count; ++i)
        if (names[i]) known += std::string(known.empty() ? "" : ", ") + names[i];
    in.error(std::string("'") + key + "' is " + known + " or a number 0..4294967295, not '" + f->value + "'");
    return uint32_t(fallback);
}

void name(SceneCompiler& c, RecordReader& in, const std::string& text)
{
    if (text.size() > size_t(MaxNameBytes)) {
        in.error("a name has at most 255 bytes, this one " + std::to_string(text.size()));
        return;
    }
    c.out.u8(uint32_t(text.size()));
    c.out.raw(text.data(), text.size());
}

void textureName(SceneCompiler& c, RecordReader& in, const std::string& text)
{
    bool known = false;
    for (const std::string& t : c.textures) known = known || t == text;
    if (!known) in.error("texture '" + text + "' is not in the texture directory");
    name(c, in, text);
}

uint16_t objectIndex(RecordReader& in, const char* key = "object", bool required = true)
{
    if (!required && !in.has(key)) return 0;
    const Field* f = in.has(key) ? in.find(key) : nullptr;
    int64_t v = 0;
    if (!f) {
        in.error("'" + in.record.name + "' needs the field '" + key + "'");
        return 0;
    }
    if (!parseInteger(f->value, &v) || v < 0) {
        in.error(std::string("'") + key + "' must be an object index 0..127, found '" + f->value + "'");
        return 0;
    }
    if (v > SceneObjectSlots - 1) {
        in.error(std::string("'") + key + "' = " + f->value + ": object index above 127");
        return 0;
    }
    return uint16_t(v);
}

void requireExisting(SceneCompiler& c, RecordReader& in, uint16_t object, const char* what)
{
    if (!c.created[object])
        in.error(std::string(what) + " object " + std::to_string(object) + ", which does not exist yet");
}

void placement(RecordReader& in, ByteWriter& out)
{
    for (const char* key : {"tx", "ty", "tz"}) out.f32(real(in, key, 0.0f));
    for (const char* key : {"sx", "sy", "sz"}) out.f32(real(in, key, 1.0f));
    for (const char* key : {"rx", "ry", "rz"}) out.f32(real(in, key, 0.0f));
}

void meshLimits(RecordReader& in, bool sized, uint64_t vertices, uint64_t indices)
{
    if (!sized) {
        in.error("a zero count makes no mesh (only a sphere's segments may be 0)");
    } else if (vertices > ObjectMaxVertices || indices > ObjectMaxIndices) {
        in.error("the mesh would have " + std::to_string(vertices) + " vertices and " + std::to_string(indices) +
                 " indices; an object holds at most " + std::to_string(ObjectMaxVertices) + " and " +
                 std::to_string(ObjectMaxIndices));
    }
}

void compileRecord(SceneCompiler& c, RecordReader& in)
{
    const std::string& kind = in.record.name;
    ByteWriter& out = c.out;
    if (kind == "sphere" || kind == "box" || kind == "cylinder") {
        const uint16_t object = objectIndex(in);
        uint64_t vertices = 0, indices = 0;
        bool sized = false;
        if (kind == "sphere") {
            const uint32_t rings = uint32_t(in.integer("rings", 0, 0xFFFFFFFFll));
            const uint32_t segments = uint32_t(in.integer("segments", 0, 0xFFFFFFFFll));
            out.u8(RecordSphere); out.u16(object); out.u32(rings); out.u32(segments);
            sized = sphereSize(rings, segments, &vertices, &indices);
        } else if (kind == "box") {
            const uint32_t u = uint32_t(in.integer("countU", 0, 0xFFFFFFFFll));
            const uint32_t v = uint32_t(in.integer("countV", 0, 0xFFFFFFFFll));
            out.u8(RecordBox); out.u16(object); out.u32(u); out.u32(v);
            out.u32(uint32_t(in.integerOr("third", 1, 0, 0xFFFFFFFFll)));   // stored, never used
            sized = boxSize(u, v, &vertices, &indices);
        } else {
            const uint32_t segments = uint32_t(in.integer("segments", 0, 0xFFFFFFFFll));
            const uint32_t rows = uint32_t(in.integer("rows", 0, 0xFFFFFFFFll));
            out.u8(RecordCylinder); out.u16(object); out.u32(segments); out.u32(rows);
            sized = cylinderSize(segments, rows, &vertices, &indices);
        }
        placement(in, out);
        meshLimits(in, sized, vertices, indices);
        c.created[object] = true;
    } else if (kind == "light") {
        out.u8(RecordLight);
        out.u16(objectIndex(in, "object", false));
        for (const char* key : {"x", "y", "z"}) out.f32(real(in, key, 0.0f, true));
        for (const char* key : {"r", "g", "b"}) out.f32(real(in, key, 1.0f));
        out.f32(real(in, "ambient", 0.0f, true));
        out.f32(real(in, "diffuse", 0.0f, true));
        out.f32(real(in, "specular", 0.0f, true));
        const bool named = in.has("name");
        const uint32_t hasName = uint32_t(in.integerOr("hasName", named ? 1 : 0, named ? 1 : 0, named ? 255 : 0));
        out.u8(hasName);
        if (named) name(c, in, in.text("name"));   // read by the loader, never used
        if (++c.lights == SceneMaxLights + 1)
            in.error("more than " + std::to_string(SceneMaxLights) + " lights in one scene");
    } else if (kind == "deform") {
        const uint16_t object = objectIndex(in);
        requireExisting(c, in, object, "deforms");
        const uint32_t m = mode(in, "mode", deformModes, 4, 0, true);
        const float p[4] = {real(in, "p0", 0.0f), real(in, "p1", 0.0f), real(in, "p2", 0.0f), real(in, "p3", 0.0f)};
        if ((m == 1 && p[0] == 0.0f) || (m == 2 && p[3] == 0.0f))
            in.error(m == 1 ? "displace divides the height by p0, which is 0" : "twist divides the height by p3, which is 0");
        out.u8(RecordDeform); out.u16(object);
        for (float f : p) out.f32(f);
        const bool extra = in.has("extra");
        const uint32_t hasExtra =
            uint32_t(in.integerOr("hasExtra", extra ? 1 : 0, extra ? 1 : 0, extra ? 0xFFFFFFFFll : 0));
        out.u32(hasExtra);
        if (extra) out.f32(real(in, "extra", 0.0f, true));   // read by the loader, never used
        out.u32(m);
        textureName(c, in, in.text("texture"));
    } else if (kind == "transform") {
        const uint16_t object = objectIndex(in);
        requireExisting(c, in, object, "transforms");
        const uint32_t m = mode(in, "mode", transformModes, 3, 0, true);
        const float fallback = m == 2 ? 1.0f : 0.0f;
        out.u8(RecordTransform); out.u16(object);
        for (const char* key : {"x", "y", "z"}) out.f32(real(in, key, fallback));
        out.u32(m);
    } else if (kind == "material") {
        const uint16_t object = objectIndex(in);
        const bool has0 = in.has("unit0"), has1 = in.has("unit1");
        const uint32_t mode0 = mode(in, "mode0", unitModes, 3, has0 ? 1 : 0, false);
        const uint32_t mode1 = mode(in, "mode1", unitModes, 3, has1 ? 1 : 0, false);
        if ((mode0 != 0) != has0) in.error(has0 ? "unit0 is named but mode0 is none" : "mode0 needs a texture in unit0");
        if ((mode1 != 0) != has1) in.error(has1 ? "unit1 is named but mode1 is none" : "mode1 needs a texture in unit1");
        out.u8(RecordMaterial); out.u16(object); out.u32(mode0); out.u32(mode1);
        for (const char* key : {"repeatS", "repeatT", "repeatR"}) out.u8(uint32_t(in.integerOr(key, 1, 0, 255)));
        out.u8(uint32_t(in.integerOr("reserved", 0, 0, 255)));
        if (has0) textureName(c, in, in.text("unit0"));
        if (has1) textureName(c, in, in.text("unit1"));
    } else if (kind == "flip") {
        const uint16_t object = objectIndex(in);
        requireExisting(c, in, object, "flips");
        out.u8(RecordFlipFaces); out.u16(object);
    } else if (kind == "copy") {
        const uint16_t object = objectIndex(in);
        const uint16_t source = objectIndex(in, "source");
        requireExisting(c, in, source, "copies");
        out.u8(RecordCopyObject); out.u16(object); out.u32(source);
        c.created[object] = true;
    } else if (kind == "other") {
        const uint32_t type = uint32_t(in.integer("type", 0, 255));
        if (knownType(type)) in.error("type " + std::to_string(type) + " has a payload: write it by its name");
        out.u8(type);
        out.u16(objectIndex(in));
    } else {
        in.error("unknown record '" + kind +
                 "' (sphere, box, cylinder, light, deform, transform, material, flip, copy, other)");
        return;
    }
    in.finish();
}
}

bool compileSceneSource(const std::string& file, const std::string& text, const std::vector<std::string>& textures,
                        std::vector<uint8_t>* stream, Diagnostics& diag)
{
    const size_t errorsBefore = diag.messages.size();
    SceneCompiler c{file, textures, diag, {}};
    int records = 0;
    for (const SourceLine& line : splitSourceLines(text)) {
        Record record;
        if (!parseRecord(file, line, &record, diag)) continue;
        if (++records == SceneMaxRecords + 1)
            diag.error(file, line.number, "more than " + std::to_string(SceneMaxRecords) + " records in one scene");
        RecordReader in{file, record, diag};
        compileRecord(c, in);
    }
    if (diag.messages.size() != errorsBefore) return false;
    stream->clear();
    stream->push_back(LeadByte);
    stream->push_back(uint8_t(records));
    stream->insert(stream->end(), c.out.bytes.begin(), c.out.bytes.end());
    stream->push_back(TailByte);
    stream->resize((stream->size() + StreamAlignment - 1) / StreamAlignment * StreamAlignment, 0);
    return true;
}
