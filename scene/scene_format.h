// scene/scene_format.h: the scene stream's stored format, written once.
//
// A stream is a lead byte, a record count (u8), the records back to back, and
// a tail byte, stored zero-padded to a multiple of 8; every value is
// little-endian, every real an IEEE-754 single, every name a u8 length and
// that many bytes. A record is its type (u8), its object index (u16) and the
// fields of its row in `sceneRecordFormats`, in that order. The table gives
// each field its name (in SceneRecord and in the text form of
// content/scenes/README.md), stored width, range and default; the engine's
// reader, the loader's dispatch, the content compiler and its decompiler all
// read it. A new record kind is an enum value, a payload in SceneRecord, a row
// here and its function in scene/loader.cpp.
//
// Header-only, so the content compiler uses it without linking the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// ---- the stream ---------------------------------------------------------------

constexpr uint8_t SceneLeadByte = 0x80;     // first byte, skipped by the reader
constexpr uint8_t SceneTailByte = 0x78;     // after the last record, never read
constexpr int SceneStreamAlignment = 8;     // streams are stored zero-padded to this
constexpr int SceneMaxRecords = 255;        // the record count is one byte
constexpr int SceneObjectSlots = 128;       // object indices 0..127
constexpr int SceneMaxLights = 8;           // GL 1.x guarantees 8 lights
constexpr int SceneMaxNameBytes = 255;      // a name's length is one byte
constexpr uint32_t ObjectMaxVertices = 50000;
constexpr uint32_t ObjectMaxIndices = 150000;
constexpr float SceneTwoPi = 6.2831855f;    // single precision, as the generators use it
// The text form of a type without a row: type and index alone, ignored by the loader.
constexpr const char* SceneOtherRecordName = "other";

enum SceneRecordType : uint8_t {
    RecordSphere = 0,
    RecordBox = 1,
    RecordCylinder = 2,
    RecordLight = 4,
    RecordDeform = 17,
    RecordTransform = 18,
    RecordMaterial = 19,
    RecordFlipFaces = 20,
    RecordCopyObject = 21,
};

// Modes, by value; the loader ignores any other value.
enum DeformMode : uint32_t { DeformDisplace = 1, DeformTwist = 2, DeformScale = 3 };
enum TransformMode : uint32_t { TransformTranslate = 0, TransformRotate = 1, TransformScale = 2 };
enum TextureMapping : uint32_t { MappingNone = 0, MappingPlain = 1, MappingSphere = 2 };
// Their names in the text form, indexed by value (null: no name).
inline constexpr const char* deformModeNames[] = {nullptr, "displace", "twist", "scale"};
inline constexpr const char* transformModeNames[] = {"translate", "rotate", "scale"};
inline constexpr const char* mappingNames[] = {"none", "plain", "sphere"};

// ---- one parsed record ------------------------------------------------------------

constexpr int SceneNameBuffer = SceneMaxNameBytes + 1;   // a name and its terminator

// Primitives are scaled, then rotated (radians, about X, then Y, then Z), then moved.
struct ScenePlacement {
    float tx, ty, tz;
    float sx, sy, sz;
    float rx, ry, rz;
};

struct SphereRecord {
    uint32_t rings, segments;
    ScenePlacement placement;
};

struct BoxRecord {
    uint32_t countU, countV;   // subdivisions of every face
    uint32_t spareCount;       // stored, never used
    ScenePlacement placement;
};

struct CylinderRecord {
    uint32_t segments, rows;
    ScenePlacement placement;
};

struct LightRecord {
    float x, y, z;                      // position, in world space
    float r, g, b;                      // colour
    float ambient, diffuse, specular;   // weights of the colour in each GL term
    uint8_t hasName;                    // non-zero: the name follows
    char name[SceneNameBuffer];         // stored, never used
};

// displace: along the normal by height / x. twist: about X, Y and Z by
// (x, y, z) x height / divisor radians. scale: by (x, y, z) x height / 128
// where the height is above 128.
struct DeformRecord {
    float x, y, z;
    float divisor;
    uint32_t hasSpare;              // non-zero: the spare value follows
    float spare;                    // stored, never used
    uint32_t mode;                  // DeformMode
    char texture[SceneNameBuffer];  // the texture script whose image gives the heights
};

struct TransformRecord {
    float x, y, z;
    uint32_t mode;   // TransformMode; normals stay as they were
};

// Unit 0 (base) is modulated by the lighting; unit 1 (add) is added on top.
struct MaterialRecord {
    uint32_t baseMapping;                // TextureMapping of unit 0
    uint32_t addMapping;                 // TextureMapping of unit 1
    uint8_t repeatS, repeatT, repeatR;   // unit 0's texture matrix; 0 flattens that coordinate
    uint8_t reserved;
    char baseTexture[SceneNameBuffer];
    char addTexture[SceneNameBuffer];
};

struct CopyRecord {
    uint32_t source;   // the object copied, as it is at that moment
};

// A record as the reader leaves it: the payload of its type, the rest zero.
struct SceneRecord {
    uint8_t type;
    uint16_t objectIndex;
    union {
        SphereRecord sphere;
        BoxRecord box;
        CylinderRecord cylinder;
        LightRecord light;
        DeformRecord deform;
        TransformRecord transform;
        MaterialRecord material;
        CopyRecord copy;
    };
};

// ---- mesh sizes -------------------------------------------------------------------

// The cylinder's ring layout: `perRing` vertices per ring (the angle loop) and
// `rings` rings (the height loop), from float accumulation of double steps.
// Both loops stop once the mesh is past any capacity, so absurd counts end fast.
inline void cylinderLayout(uint32_t segments, uint32_t rows, uint32_t* perRing, uint32_t* rings)
{
    const double angleStep = double(SceneTwoPi) / double(segments);
    const double heightStep = 2.0 / double(rows);
    uint32_t n = 0;
    float angle = 0.0f;
    do {
        ++n;
        angle = float(double(angle) + angleStep);
    } while (angle < SceneTwoPi && n <= ObjectMaxVertices);
    uint32_t r = 0;
    float h = -1.0f;
    do {
        ++r;
        h = float(double(h) + heightStep);
    } while (h <= 1.0f && uint64_t(r) * n <= ObjectMaxVertices);
    *perRing = n;
    *rings = r;
}

// Vertex and index counts of the primitives before they are generated. False
// for a zero count (only a sphere's segments may be 0: it is then empty).
inline bool sphereSize(uint32_t rings, uint32_t segments, uint64_t* vertices, uint64_t* indices)
{
    *vertices = (uint64_t(rings) + 1) * segments;
    *indices = 6 * uint64_t(rings) * segments;
    return rings != 0 || segments == 0;
}

inline bool boxSize(uint32_t countU, uint32_t countV, uint64_t* vertices, uint64_t* indices)
{
    *vertices = 6 * (uint64_t(countU) + 1) * (uint64_t(countV) + 1);
    *indices = 36 * uint64_t(countU) * countV;
    return countU != 0 && countV != 0;
}

inline bool cylinderSize(uint32_t segments, uint32_t rows, uint64_t* vertices, uint64_t* indices)
{
    *vertices = *indices = 0;
    if (segments == 0 || rows == 0) return false;
    uint32_t n, rings;
    cylinderLayout(segments, rows, &n, &rings);
    *vertices = uint64_t(rings) * n + 2;
    *indices = 6 * uint64_t(rings) * n;
    return true;
}

// ---- the table's shape -----------------------------------------------------------

enum SceneFieldKind : uint8_t {
    SceneU8,
    SceneU16,
    SceneU32,
    SceneF32,
    SceneName,   // u8 length, then the bytes; zero-terminated in SceneRecord
};

enum SceneFieldRole : uint8_t {
    FieldPlain,
    FieldMode,      // an integer with names (`modeNames`)
    FieldTexture,   // a name that must be in the texture directory
    FieldObject,    // an object index 0..127 that the compiler wants made before
};

// What a field's value, or its default, depends on.
enum SceneFieldRule : uint8_t {
    RuleNone,
    RuleFallbackWhen,   // the default is `whenFallback` while field `when` holds `whenValue`
    RuleNonZeroWhen,    // the compiler refuses 0 while field `when` holds `whenValue` (a divisor)
};

// What a record does with its object index.
enum SceneObjectUse : uint8_t {
    ObjectMade,      // makes the object: the loader counts it in objectCount
    ObjectNeeded,    // works on an object made before it; loader and compiler refuse one not made yet
    ObjectChanged,   // changes an object; one not made yet stays empty, which only the compiler refuses
    ObjectAny,       // any slot, made or not
    ObjectUnused,    // stored and range-checked, never used; may be left out of the text (0)
};

// Where a field lands in SceneRecord.
struct SceneMember {
    uint16_t offset;
    uint16_t size;
};
#define SCENE_MEMBER(path) SceneMember{uint16_t(offsetof(SceneRecord, path)), uint16_t(sizeof(SceneRecord::path))}

struct SceneField {
    const char* name = nullptr;          // in the text form
    SceneFieldKind kind = SceneU32;      // stored width
    SceneFieldRole role = FieldPlain;
    SceneMember member = {};
    uint32_t max = 0;                    // integers: 0..max
    bool required = false;               // the text must give it (else it takes `fallback`)
    double fallback = 0;
    // Stored only while this earlier integer field is not 0. That field is
    // then 1 by default when this one is given, 0 when it is not, and must agree.
    const char* storedIf = nullptr;
    SceneFieldRule rule = RuleNone;
    const char* when = nullptr;
    uint32_t whenValue = 0;
    double whenFallback = 0;
    const char* const* modeNames = nullptr;
    int modeCount = 0;
    // Filled from the names above when the row is built.
    int gate = -1;        // index of `storedIf`
    int gates = -1;       // index of the field this one gates
    int whenIndex = -1;   // index of `when`
};

constexpr int SceneMaxFields = 16;
using SceneMeshSize = bool (*)(const SceneRecord& record, uint64_t* vertices, uint64_t* indices);

struct SceneRecordFormat {
    uint8_t type = 0;
    const char* name = nullptr;             // in the text form
    SceneObjectUse objectUse = ObjectAny;
    SceneMeshSize meshSize = nullptr;       // primitives: the size checked against an object's capacity
    bool light = false;                     // counts against SceneMaxLights
    int fieldCount = 0;
    SceneField fields[SceneMaxFields] = {};   // in stored order
};

struct SceneFormat {
    const SceneRecordFormat* rows;
    int rowCount;
};

// ---- building rows ----------------------------------------------------------------

constexpr uint32_t sceneKindMax(SceneFieldKind kind)
{
    return kind == SceneU8 ? 0xFFu : kind == SceneU16 ? 0xFFFFu : kind == SceneName ? uint32_t(SceneMaxNameBytes)
                                                                                     : 0xFFFFFFFFu;
}

constexpr SceneField sceneField(const char* name, SceneFieldKind kind, SceneMember member, bool required,
                                double fallback = 0)
{
    SceneField f;
    f.name = name;
    f.kind = kind;
    f.member = member;
    f.max = sceneKindMax(kind);
    f.required = required;
    f.fallback = fallback;
    return f;
}
constexpr SceneField neededField(const char* name, SceneFieldKind kind, SceneMember member)
{
    return sceneField(name, kind, member, true);
}
constexpr SceneField optionalField(const char* name, SceneFieldKind kind, SceneMember member, double fallback)
{
    return sceneField(name, kind, member, false, fallback);
}
template <int N>
constexpr SceneField withModes(SceneField f, const char* const (&names)[N])
{
    f.role = FieldMode;
    f.modeNames = names;
    f.modeCount = N;
    return f;
}
constexpr SceneField textureField(const char* name, SceneMember member)
{
    SceneField f = neededField(name, SceneName, member);
    f.role = FieldTexture;
    return f;
}
constexpr SceneField objectField(const char* name, SceneMember member)
{
    SceneField f = neededField(name, SceneU32, member);
    f.role = FieldObject;
    f.max = SceneObjectSlots - 1;
    return f;
}
constexpr SceneField storedIf(SceneField f, const char* gate)
{
    f.storedIf = gate;
    return f;
}
constexpr SceneField fallbackWhen(SceneField f, const char* when, uint32_t value, double fallback)
{
    f.rule = RuleFallbackWhen;
    f.when = when;
    f.whenValue = value;
    f.whenFallback = fallback;
    return f;
}
constexpr SceneField nonZeroWhen(SceneField f, const char* when, uint32_t value)
{
    f.rule = RuleNonZeroWhen;
    f.when = when;
    f.whenValue = value;
    return f;
}

constexpr int sceneFieldIndex(const SceneRecordFormat& row, const char* name)
{
    for (int i = 0; name && i < row.fieldCount; ++i)
        if (std::string_view(row.fields[i].name) == name) return i;
    return -1;
}

// A row from its fields in stored order. A primitive gets the nine fields of
// its ScenePlacement (`placement`) after them, and its mesh size.
constexpr SceneRecordFormat sceneRow(uint8_t type, const char* name, SceneObjectUse use,
                                     std::initializer_list<SceneField> fields, SceneMember placement = {},
                                     SceneMeshSize meshSize = nullptr)
{
    SceneRecordFormat row;
    row.type = type;
    row.name = name;
    row.objectUse = use;
    row.meshSize = meshSize;
    const bool placed = placement.size != 0;
    if (fields.size() + (placed ? 9 : 0) > size_t(SceneMaxFields)) {
        row.fieldCount = -1;   // sceneFormatProblem reports it
        return row;
    }
    for (const SceneField& f : fields) row.fields[row.fieldCount++] = f;
    if (placed) {
        struct Placed {
            const char* name;
            size_t offset;
            double fallback;
        };
        const Placed placementFields[9] = {
            {"tx", offsetof(ScenePlacement, tx), 0}, {"ty", offsetof(ScenePlacement, ty), 0},
            {"tz", offsetof(ScenePlacement, tz), 0}, {"sx", offsetof(ScenePlacement, sx), 1},
            {"sy", offsetof(ScenePlacement, sy), 1}, {"sz", offsetof(ScenePlacement, sz), 1},
            {"rx", offsetof(ScenePlacement, rx), 0}, {"ry", offsetof(ScenePlacement, ry), 0},
            {"rz", offsetof(ScenePlacement, rz), 0},
        };
        for (const Placed& p : placementFields) {
            const SceneMember at{uint16_t(placement.offset + p.offset), uint16_t(sizeof(float))};
            row.fields[row.fieldCount++] = optionalField(p.name, SceneF32, at, p.fallback);
        }
    }
    for (int i = 0; i < row.fieldCount; ++i) {
        SceneField& f = row.fields[i];
        f.gate = sceneFieldIndex(row, f.storedIf);
        f.whenIndex = sceneFieldIndex(row, f.when);
        if (f.gate >= 0) row.fields[f.gate].gates = i;
    }
    return row;
}

constexpr SceneRecordFormat countsAsLight(SceneRecordFormat row)
{
    row.light = true;
    return row;
}

inline bool sphereMeshSize(const SceneRecord& r, uint64_t* vertices, uint64_t* indices)
{
    return sphereSize(r.sphere.rings, r.sphere.segments, vertices, indices);
}
inline bool boxMeshSize(const SceneRecord& r, uint64_t* vertices, uint64_t* indices)
{
    return boxSize(r.box.countU, r.box.countV, vertices, indices);
}
inline bool cylinderMeshSize(const SceneRecord& r, uint64_t* vertices, uint64_t* indices)
{
    return cylinderSize(r.cylinder.segments, r.cylinder.rows, vertices, indices);
}

// ---- the table ---------------------------------------------------------------------

// One row per record type, its fields in stored order. neededField: the text
// must give it; optionalField: the default when it does not. Integers range
// over their whole width unless said (objectField: 0..127); reals are any
// finite single; names hold 0..255 bytes.
inline constexpr SceneRecordFormat sceneRecordFormats[] = {
    sceneRow(RecordSphere, "sphere", ObjectMade,
             {
                 neededField("rings", SceneU32, SCENE_MEMBER(sphere.rings)),
                 neededField("segments", SceneU32, SCENE_MEMBER(sphere.segments)),
             },
             SCENE_MEMBER(sphere.placement), sphereMeshSize),
    sceneRow(RecordBox, "box", ObjectMade,
             {
                 neededField("countU", SceneU32, SCENE_MEMBER(box.countU)),
                 neededField("countV", SceneU32, SCENE_MEMBER(box.countV)),
                 optionalField("spareCount", SceneU32, SCENE_MEMBER(box.spareCount), 1),
             },
             SCENE_MEMBER(box.placement), boxMeshSize),
    sceneRow(RecordCylinder, "cylinder", ObjectMade,
             {
                 neededField("segments", SceneU32, SCENE_MEMBER(cylinder.segments)),
                 neededField("rows", SceneU32, SCENE_MEMBER(cylinder.rows)),
             },
             SCENE_MEMBER(cylinder.placement), cylinderMeshSize),
    countsAsLight(sceneRow(RecordLight, "light", ObjectUnused,
                      {
                          neededField("x", SceneF32, SCENE_MEMBER(light.x)),
                          neededField("y", SceneF32, SCENE_MEMBER(light.y)),
                          neededField("z", SceneF32, SCENE_MEMBER(light.z)),
                          optionalField("r", SceneF32, SCENE_MEMBER(light.r), 1),
                          optionalField("g", SceneF32, SCENE_MEMBER(light.g), 1),
                          optionalField("b", SceneF32, SCENE_MEMBER(light.b), 1),
                          neededField("ambient", SceneF32, SCENE_MEMBER(light.ambient)),
                          neededField("diffuse", SceneF32, SCENE_MEMBER(light.diffuse)),
                          neededField("specular", SceneF32, SCENE_MEMBER(light.specular)),
                          optionalField("hasName", SceneU8, SCENE_MEMBER(light.hasName), 0),
                          storedIf(neededField("name", SceneName, SCENE_MEMBER(light.name)), "hasName"),
                      })),
    sceneRow(RecordDeform, "deform", ObjectNeeded,
             {
                 nonZeroWhen(optionalField("x", SceneF32, SCENE_MEMBER(deform.x), 0), "mode", DeformDisplace),
                 optionalField("y", SceneF32, SCENE_MEMBER(deform.y), 0),
                 optionalField("z", SceneF32, SCENE_MEMBER(deform.z), 0),
                 nonZeroWhen(optionalField("divisor", SceneF32, SCENE_MEMBER(deform.divisor), 0), "mode", DeformTwist),
                 optionalField("hasSpare", SceneU32, SCENE_MEMBER(deform.hasSpare), 0),
                 storedIf(neededField("spare", SceneF32, SCENE_MEMBER(deform.spare)), "hasSpare"),
                 withModes(neededField("mode", SceneU32, SCENE_MEMBER(deform.mode)), deformModeNames),
                 textureField("texture", SCENE_MEMBER(deform.texture)),
             }),
    sceneRow(RecordTransform, "transform", ObjectChanged,
             {
                 fallbackWhen(optionalField("x", SceneF32, SCENE_MEMBER(transform.x), 0), "mode", TransformScale, 1),
                 fallbackWhen(optionalField("y", SceneF32, SCENE_MEMBER(transform.y), 0), "mode", TransformScale, 1),
                 fallbackWhen(optionalField("z", SceneF32, SCENE_MEMBER(transform.z), 0), "mode", TransformScale, 1),
                 withModes(neededField("mode", SceneU32, SCENE_MEMBER(transform.mode)), transformModeNames),
             }),
    sceneRow(RecordMaterial, "material", ObjectAny,
             {
                 withModes(optionalField("baseMapping", SceneU32, SCENE_MEMBER(material.baseMapping), 0), mappingNames),
                 withModes(optionalField("addMapping", SceneU32, SCENE_MEMBER(material.addMapping), 0), mappingNames),
                 optionalField("repeatS", SceneU8, SCENE_MEMBER(material.repeatS), 1),
                 optionalField("repeatT", SceneU8, SCENE_MEMBER(material.repeatT), 1),
                 optionalField("repeatR", SceneU8, SCENE_MEMBER(material.repeatR), 1),
                 optionalField("reserved", SceneU8, SCENE_MEMBER(material.reserved), 0),
                 storedIf(textureField("baseTexture", SCENE_MEMBER(material.baseTexture)), "baseMapping"),
                 storedIf(textureField("addTexture", SCENE_MEMBER(material.addTexture)), "addMapping"),
             }),
    sceneRow(RecordFlipFaces, "flip", ObjectChanged, {}),
    sceneRow(RecordCopyObject, "copy", ObjectMade,
             {
                 objectField("source", SCENE_MEMBER(copy.source)),
             }),
};

inline constexpr SceneFormat sceneFormat{sceneRecordFormats, int(std::size(sceneRecordFormats))};

// ---- the table's own rules ------------------------------------------------------

constexpr int sceneKindBytes(SceneFieldKind kind)
{
    return kind == SceneU8 ? 1 : kind == SceneU16 ? 2 : kind == SceneName ? SceneNameBuffer : 4;
}

// Why a format is not one the reader, compiler and decompiler can share, or
// null. Checked at compile time for the engine's table.
constexpr const char* sceneFormatProblem(const SceneFormat& format)
{
    constexpr size_t payload = offsetof(SceneRecord, sphere);
    for (int r = 0; r < format.rowCount; ++r) {
        const SceneRecordFormat& row = format.rows[r];
        if (!row.name || std::string_view(row.name) == SceneOtherRecordName) return "a row needs its own name";
        for (int o = 0; o < r; ++o) {
            if (format.rows[o].type == row.type) return "two rows have the same type";
            if (std::string_view(format.rows[o].name) == row.name) return "two rows have the same name";
        }
        if (row.fieldCount < 0) return "a row has more fields than SceneMaxFields";
        for (int i = 0; i < row.fieldCount; ++i) {
            const SceneField& f = row.fields[i];
            if (!f.name || std::string_view(f.name) == "object" || std::string_view(f.name) == "type")
                return "a field needs a name of its own";
            if (sceneFieldIndex(row, f.name) != i) return "two fields of a row have the same name";
            if (f.member.size != sceneKindBytes(f.kind)) return "a field's member is not as wide as its kind";
            if (f.member.offset < payload || f.member.offset + f.member.size > sizeof(SceneRecord))
                return "a field's member is outside the record's payload";
            for (int o = 0; o < i; ++o) {
                const SceneMember& m = row.fields[o].member;
                if (f.member.offset < m.offset + m.size && m.offset < f.member.offset + f.member.size)
                    return "two fields of a row share memory";
            }
            if (f.max > sceneKindMax(f.kind)) return "a field's range is wider than its kind";
            if (f.storedIf && (f.gate < 0 || f.gate >= i)) return "storedIf names no earlier field";
            if (f.gate >= 0 && (row.fields[f.gate].kind == SceneF32 || row.fields[f.gate].kind == SceneName ||
                                row.fields[f.gate].gate >= 0 || row.fields[f.gate].gates != i))
                return "a gate is one ungated integer field for one field";
            if (f.gate >= 0 && f.rule != RuleNone) return "a gated field has no other rule";
            if (f.rule != RuleNone && (f.whenIndex < 0 || f.whenIndex == i || row.fields[f.whenIndex].kind == SceneF32 ||
                                       row.fields[f.whenIndex].kind == SceneName ||
                                       row.fields[f.whenIndex].rule != RuleNone || row.fields[f.whenIndex].gate >= 0))
                return "a rule tests one other, plain integer field";
            if (f.role == FieldMode && (f.modeCount <= 0 || f.kind == SceneF32 || f.kind == SceneName))
                return "a mode field is an integer with names";
            if (f.role == FieldTexture && f.kind != SceneName) return "a texture field is a name";
            if (f.role == FieldObject && (f.kind == SceneF32 || f.kind == SceneName || f.max != SceneObjectSlots - 1))
                return "an object field is an integer 0..127";
            if (f.kind == SceneName && f.fallback != 0) return "a name's default is empty";
        }
    }
    return nullptr;
}
static_assert(sceneFormatProblem(sceneFormat) == nullptr, "the scene format table breaks its own rules");

// ---- lookups and values ---------------------------------------------------------

inline const SceneRecordFormat* findSceneRow(const SceneFormat& format, uint32_t type)
{
    for (int i = 0; i < format.rowCount; ++i)
        if (format.rows[i].type == type) return &format.rows[i];
    return nullptr;
}

inline const SceneRecordFormat* findSceneRow(const SceneFormat& format, std::string_view name)
{
    for (int i = 0; i < format.rowCount; ++i)
        if (format.rows[i].name == name) return &format.rows[i];
    return nullptr;
}

inline void clearSceneRecord(SceneRecord& record)
{
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

// An integer field's value, or a real's bits.
inline uint32_t sceneFieldBits(const SceneRecord& record, const SceneField& f)
{
    const uint8_t* at = reinterpret_cast<const uint8_t*>(&record) + f.member.offset;
    if (f.kind == SceneU8) return at[0];
    if (f.kind == SceneU16) {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

inline void setSceneFieldBits(SceneRecord& record, const SceneField& f, uint32_t bits)
{
    uint8_t* at = reinterpret_cast<uint8_t*>(&record) + f.member.offset;
    if (f.kind == SceneU8) {
        at[0] = uint8_t(bits);
    } else if (f.kind == SceneU16) {
        const uint16_t v = uint16_t(bits);
        std::memcpy(at, &v, 2);
    } else {
        std::memcpy(at, &bits, 4);
    }
}

inline float sceneFieldReal(const SceneRecord& record, const SceneField& f)
{
    const uint32_t bits = sceneFieldBits(record, f);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

inline const char* sceneFieldName(const SceneRecord& record, const SceneField& f)
{
    return reinterpret_cast<const char*>(&record) + f.member.offset;
}

inline char* sceneFieldName(SceneRecord& record, const SceneField& f)
{
    return reinterpret_cast<char*>(&record) + f.member.offset;
}

// A gated field is in the stream only while its gate is not 0.
inline bool sceneFieldStored(const SceneRecordFormat& row, const SceneRecord& record, int field)
{
    const int gate = row.fields[field].gate;
    return gate < 0 || sceneFieldBits(record, row.fields[gate]) != 0;
}

// ---- reading and writing ---------------------------------------------------------

struct SceneCursor {
    const uint8_t* bytes;
    size_t size;
    size_t at;
    bool overrun;   // a read went past the end; every read since gave zeros

    // Moves `n` bytes to `out`; past the end it fills zeros and flags the overrun.
    void copy(void* out, size_t n)
    {
        if (overrun || size - at < n) {
            overrun = true;
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, bytes + at, n);
        at += n;
    }
    uint32_t u8()
    {
        uint8_t b = 0;
        copy(&b, 1);
        return b;
    }
    uint32_t u16()
    {
        uint8_t b[2];
        copy(b, 2);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8;
    }
    uint32_t u32()
    {
        uint8_t b[4];
        copy(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
};

// One record as its row lays it out (a type without a row is type and index
// alone). False when it runs past the end.
inline bool readSceneRecord(const SceneFormat& format, SceneCursor& in, SceneRecord& record)
{
    clearSceneRecord(record);
    record.type = uint8_t(in.u8());
    record.objectIndex = uint16_t(in.u16());
    const SceneRecordFormat* row = findSceneRow(format, record.type);
    for (int i = 0; row && i < row->fieldCount; ++i) {
        const SceneField& f = row->fields[i];
        if (!sceneFieldStored(*row, record, i)) continue;
        if (f.kind == SceneName) {
            const uint32_t length = in.u8();
            char* name = sceneFieldName(record, f);
            in.copy(name, length);
            name[length] = 0;
        } else {
            setSceneFieldBits(record, f, f.kind == SceneU8 ? in.u8() : f.kind == SceneU16 ? in.u16() : in.u32());
        }
    }
    return !in.overrun;
}

// The record's bytes as the reader reads them back.
inline void writeSceneRecord(const SceneFormat& format, const SceneRecord& record, std::vector<uint8_t>& out)
{
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    put(record.type, 1);
    put(record.objectIndex, 2);
    const SceneRecordFormat* row = findSceneRow(format, record.type);
    for (int i = 0; row && i < row->fieldCount; ++i) {
        const SceneField& f = row->fields[i];
        if (!sceneFieldStored(*row, record, i)) continue;
        if (f.kind == SceneName) {
            const char* name = sceneFieldName(record, f);
            const void* end = std::memchr(name, 0, SceneMaxNameBytes);
            const size_t length = end ? size_t(static_cast<const char*>(end) - name) : size_t(SceneMaxNameBytes);
            put(uint32_t(length), 1);
            out.insert(out.end(), name, name + length);
        } else {
            put(sceneFieldBits(record, f), f.kind == SceneU8 ? 1 : f.kind == SceneU16 ? 2 : 4);
        }
    }
}

// ---- the limits a stream keeps -------------------------------------------------

// What the records so far have made, for the checks of the next one.
struct SceneCheckState {
    bool made[SceneObjectSlots];
    int lights;
};

// The texture names a scene may use.
struct SceneTextures {
    bool (*has)(const void* context, const char* name);
    const void* context;
};

enum SceneCheckLevel : uint8_t {
    CheckLoad,     // what the loader refuses
    CheckAuthor,   // and what the compiler also refuses: harmless at load, a mistake in a source
};

// Checks one record against the stream's limits and the records before it;
// the stream itself holds at most SceneMaxRecords. The compiler checks the
// text's ranges before; the loader relies on the range checks here. With
// `messages`, each fault's message goes to `faults`; without, none is ever
// built, so the show carries no message text and no string code.
template <bool messages>
inline bool checkSceneRecordWith(const SceneFormat& format, SceneCheckState& state, const SceneRecord& r,
                                 SceneTextures textures, SceneCheckLevel level, std::vector<std::string>* faults)
{
    bool ok = true;
    // `message` makes the text, called only when there is somewhere to put it.
    auto fault = [&](auto message) {
        ok = false;
        if constexpr (messages) {
            if (faults) faults->push_back(message());
        }
    };
    auto notMade = [&](const char* key, uint32_t object) {
        fault([&] {
            return "'" + std::string(key) + "' = " + std::to_string(object) + " names an object not made yet";
        });
    };
    if (r.objectIndex >= SceneObjectSlots) {
        fault([&] { return "'object' = " + std::to_string(r.objectIndex) + ": object index above 127"; });
        return false;
    }
    const SceneRecordFormat* row = findSceneRow(format, r.type);
    if (!row) return ok;

    const bool made = state.made[r.objectIndex];
    if (!made && (row->objectUse == ObjectNeeded || (row->objectUse == ObjectChanged && level == CheckAuthor)))
        notMade("object", r.objectIndex);
    for (int i = 0; i < row->fieldCount; ++i) {
        const SceneField& f = row->fields[i];
        if (!sceneFieldStored(*row, r, i)) continue;
        if (f.kind == SceneName) {
            const char* name = sceneFieldName(r, f);
            if (f.role == FieldTexture && !textures.has(textures.context, name))
                fault([&] { return "texture '" + std::string(name) + "' is not in the texture directory"; });
            continue;
        }
        const uint32_t bits = sceneFieldBits(r, f);
        if (f.kind != SceneF32 && bits > f.max) {
            if (f.role == FieldObject)
                fault([&] {
                    return "'" + std::string(f.name) + "' = " + std::to_string(bits) + ": object index above 127";
                });
            else
                fault([&] {
                    return "'" + std::string(f.name) + "' = " + std::to_string(bits) + " is out of range 0.." +
                           std::to_string(f.max);
                });
            continue;
        }
        if (level != CheckAuthor) continue;
        if (f.role == FieldObject && !state.made[bits]) notMade(f.name, bits);
        const bool zero = f.kind == SceneF32 ? sceneFieldReal(r, f) == 0.0f : bits == 0;
        if (f.rule == RuleNonZeroWhen && zero && sceneFieldBits(r, row->fields[f.whenIndex]) == f.whenValue) {
            fault([&] {
                const SceneField& when = row->fields[f.whenIndex];
                const char* named = f.whenValue < uint32_t(when.modeCount) ? when.modeNames[f.whenValue] : nullptr;
                const std::string value = named ? named : std::to_string(f.whenValue);
                return value + " divides by '" + f.name + "', which is 0";
            });
        }
    }
    if (row->meshSize) {
        uint64_t vertices = 0, indices = 0;
        if (!row->meshSize(r, &vertices, &indices)) {
            fault([] { return std::string("a zero count makes no mesh (only a sphere's segments may be 0)"); });
        } else if (vertices > ObjectMaxVertices || indices > ObjectMaxIndices) {
            fault([&] {
                return "the mesh would have " + std::to_string(vertices) + " vertices and " + std::to_string(indices) +
                       " indices; an object holds at most " + std::to_string(ObjectMaxVertices) + " and " +
                       std::to_string(ObjectMaxIndices);
            });
        }
    }
    if (row->light && ++state.lights > SceneMaxLights) {
        ok = false;
        if (state.lights == SceneMaxLights + 1)
            fault([] { return "more than " + std::to_string(SceneMaxLights) + " lights in one scene"; });
    }
    if (row->objectUse == ObjectMade) state.made[r.objectIndex] = true;
    return ok;
}

inline bool checkSceneRecord(const SceneFormat& format, SceneCheckState& state, const SceneRecord& r,
                             SceneTextures textures, SceneCheckLevel level, std::vector<std::string>* faults)
{
    return faults ? checkSceneRecordWith<true>(format, state, r, textures, level, faults)
                  : checkSceneRecordWith<false>(format, state, r, textures, level, nullptr);
}
