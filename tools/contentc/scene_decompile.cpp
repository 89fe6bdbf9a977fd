// Stored scene streams back to the text form: compiling the text gives the
// same bytes again. Fields at their defaults are left out.
#include "tools/contentc/contentc.h"
#include "tools/contentc/scene_format.h"

#include <cstdio>
#include <cstring>

using namespace scenefmt;

namespace {
struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at;
    bool overrun;

    bool need(size_t n)
    {
        if (overrun || size - at < n) overrun = true;
        return !overrun;
    }
    uint32_t u8() { return need(1) ? bytes[at++] : 0; }
    uint32_t u16() { uint32_t lo = u8(); return lo | u8() << 8; }
    uint32_t u32() { uint32_t lo = u16(); return lo | u16() << 16; }
    float f32()
    {
        uint32_t bits = u32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::string name()
    {
        const uint32_t length = u8();
        if (!need(length)) return {};
        std::string text(reinterpret_cast<const char*>(bytes + at), length);
        at += length;
        return text;
    }
};

// The shortest decimal that reads back as the same float.
std::string realText(float v)
{
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(v));
        float back = 0;
        std::sscanf(text, "%f", &back);
        if (std::memcmp(&back, &v, 4) == 0) break;
    }
    return text;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

struct Line {
    std::string text;
    void field(const std::string& key, const std::string& value) { text += " " + key + "=" + value; }
    void real(const char* key, float v) { field(key, realText(v)); }
    void realUnless(const char* key, float v, float fallback)
    {
        if (!sameBits(v, fallback)) real(key, v);
    }
    void number(const char* key, uint32_t v) { field(key, std::to_string(v)); }
    // Names go quoted unless they are one plain word.
    void name(const char* key, const std::string& v)
    {
        bool plain = !v.empty();
        for (unsigned char ch : v) plain = plain && ch > ' ' && ch < 0x7F && ch != '"' && ch != '#' && ch != '\\';
        if (plain) {
            field(key, v);
            return;
        }
        std::string quoted = "\"";
        for (char ch : v) {
            if (ch == '"' || ch == '\\') quoted += '\\';
            quoted += ch;
        }
        field(key, quoted + "\"");
    }
    void mode(const char* key, uint32_t v, const char* const* names, int count)
    {
        if (v < uint32_t(count) && names[v]) field(key, names[v]);
        else number(key, v);
    }
};

void placement(Reader& in, Line& line)
{
    const char* keys[9] = {"tx", "ty", "tz", "sx", "sy", "sz", "rx", "ry", "rz"};
    for (int i = 0; i < 9; ++i) line.realUnless(keys[i], in.f32(), i >= 3 && i < 6 ? 1.0f : 0.0f);
}

std::string record(Reader& in)
{
    const uint32_t type = in.u8();
    const uint32_t object = in.u16();
    Line line;
    const std::string objectText = std::to_string(object);
    switch (type) {
    case RecordSphere:
        line.text = "sphere object=" + objectText;
        line.number("rings", in.u32());
        line.number("segments", in.u32());
        placement(in, line);
        break;
    case RecordBox: {
        line.text = "box object=" + objectText;
        line.number("countU", in.u32());
        line.number("countV", in.u32());
        const uint32_t third = in.u32();
        if (third != 1) line.number("third", third);
        placement(in, line);
        break;
    }
    case RecordCylinder:
        line.text = "cylinder object=" + objectText;
        line.number("segments", in.u32());
        line.number("rows", in.u32());
        placement(in, line);
        break;
    case RecordLight: {
        line.text = "light";
        if (object != 0) line.number("object", object);
        for (const char* key : {"x", "y", "z"}) line.real(key, in.f32());
        for (const char* key : {"r", "g", "b"}) line.realUnless(key, in.f32(), 1.0f);
        for (const char* key : {"ambient", "diffuse", "specular"}) line.real(key, in.f32());
        const uint32_t hasName = in.u8();
        if (hasName != 0) {
            if (hasName != 1) line.number("hasName", hasName);
            line.name("name", in.name());
        }
        break;
    }
    case RecordDeform: {
        line.text = "deform object=" + objectText;
        float p[4];
        for (float& f : p) f = in.f32();
        const uint32_t hasExtra = in.u32();
        const float extra = hasExtra ? in.f32() : 0.0f;
        line.mode("mode", in.u32(), deformModes, 4);
        const char* keys[4] = {"p0", "p1", "p2", "p3"};
        for (int i = 0; i < 4; ++i) line.realUnless(keys[i], p[i], 0.0f);
        if (hasExtra) {
            if (hasExtra != 1) line.number("hasExtra", hasExtra);
            line.real("extra", extra);
        }
        line.name("texture", in.name());
        break;
    }
    case RecordTransform: {
        line.text = "transform object=" + objectText;
        float v[3];
        for (float& f : v) f = in.f32();
        const uint32_t m = in.u32();
        line.mode("mode", m, transformModes, 3);
        const char* keys[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) line.realUnless(keys[i], v[i], m == 2 ? 1.0f : 0.0f);
        break;
    }
    case RecordMaterial: {
        line.text = "material object=" + objectText;
        const uint32_t mode0 = in.u32(), mode1 = in.u32();
        uint32_t repeat[3];
        for (uint32_t& r : repeat) r = in.u8();
        const uint32_t reserved = in.u8();
        if (mode0) {
            line.name("unit0", in.name());
            if (mode0 != 1) line.mode("mode0", mode0, unitModes, 3);
        }
        if (mode1) {
            line.name("unit1", in.name());
            if (mode1 != 1) line.mode("mode1", mode1, unitModes, 3);
        }
        const char* keys[3] = {"repeatS", "repeatT", "repeatR"};
        for (int i = 0; i < 3; ++i)
            if (repeat[i] != 1) line.number(keys[i], repeat[i]);
        if (reserved) line.number("reserved", reserved);
        break;
    }
    case RecordFlipFaces:
        line.text = "flip object=" + objectText;
        break;
    case RecordCopyObject:
        line.text = "copy object=" + objectText;
        line.number("source", in.u32());
        break;
    default:
        line.text = "other type=" + std::to_string(type) + " object=" + objectText;
        break;
    }
    return line.text;
}
}

bool decompileSceneStream(const uint8_t* bytes, size_t size, std::string* text, std::string* error)
{
    Reader in{bytes, size, 0, false};
    if (in.u8() != LeadByte) {
        *error = in.overrun ? "empty stream" : "the stream does not start with 0x80";
        return false;
    }
    const uint32_t count = in.u8();
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
        out += record(in) + "\n";
        if (in.overrun) {
            *error = "record " + std::to_string(i) + " runs past the end of the stream";
            return false;
        }
    }
    // The tail byte, then zeros up to the stored alignment: anything else
    // would not come back from the text.
    const size_t end = in.at + 1;
    const size_t padded = (end + StreamAlignment - 1) / StreamAlignment * StreamAlignment;
    bool tail = size == padded && bytes[in.at] == TailByte;
    for (size_t i = end; tail && i < size; ++i) tail = bytes[i] == 0;
    if (!tail) {
        *error = "the records are not followed by 0x78 and zero padding to a multiple of 8 bytes";
        return false;
    }
    *text = out;
    return true;
}
