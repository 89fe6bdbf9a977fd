// Stored scene streams back to the text form, through the engine's own record
// reader: compiling the text gives the same bytes again. A record's modes come
// first (they say what its other fields mean), then its textures, then the
// rest in stored order; a gate follows the field it gates, and fields at
// their defaults are left out.
#include "scene/scene_format.h"
#include "tools/contentc/contentc.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace {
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

struct Line {
    std::string text;
    void field(const std::string& key, const std::string& value) { text += " " + key + "=" + value; }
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
};

// The value a field takes when the text leaves it out, given the rest of the record.
double fallbackOf(const SceneRecordFormat& row, const SceneRecord& r, int i)
{
    const SceneField& f = row.fields[i];
    if (f.gates >= 0) return sceneFieldStored(row, r, f.gates) ? 1 : 0;
    if (f.rule == RuleFallbackWhen && sceneFieldBits(r, row.fields[f.whenIndex]) == f.whenValue) return f.whenFallback;
    return f.fallback;
}

void writeField(Line& line, const SceneRecordFormat& row, const SceneRecord& r, int i)
{
    const SceneField& f = row.fields[i];
    if (!sceneFieldStored(row, r, i)) return;
    // A gated field is written whenever it is stored: that is what opens its gate.
    const bool always = f.required || f.gate >= 0;
    const double fallback = fallbackOf(row, r, i);
    if (f.kind == SceneName) {
        const char* name = sceneFieldName(r, f);
        if (always || *name) line.name(f.name, name);
    } else if (f.kind == SceneF32) {
        const uint32_t bits = sceneFieldBits(r, f);
        if (always || bits != std::bit_cast<uint32_t>(float(fallback))) line.field(f.name, realText(sceneFieldReal(r, f)));
    } else {
        const uint32_t v = sceneFieldBits(r, f);
        if (!always && v == uint32_t(fallback)) return;
        const bool named = f.role == FieldMode && v < uint32_t(f.modeCount) && f.modeNames[v];
        line.field(f.name, named ? f.modeNames[v] : std::to_string(v));
    }
}

std::string recordText(const SceneFormat& format, const SceneRecord& r)
{
    const SceneRecordFormat* row = findSceneRow(format, r.type);
    if (!row)
        return std::string(SceneOtherRecordName) + " type=" + std::to_string(r.type) +
               " object=" + std::to_string(r.objectIndex);
    Line line{row->name};
    if (row->objectUse != ObjectUnused || r.objectIndex != 0) line.field("object", std::to_string(r.objectIndex));
    // Modes first, then textures, then the rest; each gate after the field it gates.
    auto rank = [&](int i) {
        const SceneField& f = row->fields[i];
        return f.role == FieldMode && f.gates < 0 ? 0 : f.role == FieldTexture ? 1 : 2;
    };
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < row->fieldCount; ++i) {
            if (rank(i) != pass || row->fields[i].gates >= 0) continue;
            writeField(line, *row, r, i);
            if (row->fields[i].gate >= 0) writeField(line, *row, r, row->fields[i].gate);
        }
    return line.text;
}
}

bool decompileSceneStream(const uint8_t* bytes, size_t size, std::string* text, std::string* error,
                          const SceneFormat& format)
{
    SceneCursor in{bytes, size, 0, false};
    if (in.u8() != SceneLeadByte) {
        *error = in.overrun ? "empty stream" : "the stream does not start with 0x80";
        return false;
    }
    const uint32_t count = in.u8();
    std::string out;
    std::vector<uint8_t> again;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t start = in.at;
        SceneRecord record;
        if (!readSceneRecord(format, in, record)) {
            *error = "record " + std::to_string(i) + " runs past the end of the stream";
            return false;
        }
        // The text holds what the reader kept; a name the reader ends early would not come back.
        again.clear();
        writeSceneRecord(format, record, again);
        if (!std::equal(again.begin(), again.end(), bytes + start, bytes + in.at)) {
            *error = "record " + std::to_string(i) + " has a name holding a zero byte, which the text cannot give back";
            return false;
        }
        out += recordText(format, record) + "\n";
    }
    // The tail byte, then zeros up to the stored alignment: anything else
    // would not come back from the text.
    const size_t end = in.at + 1;
    const size_t padded = (end + SceneStreamAlignment - 1) / SceneStreamAlignment * SceneStreamAlignment;
    bool tail = !in.overrun && size == padded && bytes[in.at] == SceneTailByte;
    for (size_t i = end; tail && i < size; ++i) tail = bytes[i] == 0;
    if (!tail) {
        *error = "the records are not followed by 0x78 and zero padding to a multiple of 8 bytes";
        return false;
    }
    *text = out;
    return true;
}

bool decompileSceneStream(const uint8_t* bytes, size_t size, std::string* text, std::string* error)
{
    return decompileSceneStream(bytes, size, text, error, sceneFormat);
}
