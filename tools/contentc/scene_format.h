// The scene stream's layout as the compiler and decompiler see it. Record
// types and limits are the engine's own (scene/scene.h, used header-only here);
// the loader enforces the limits by refusing the stream.
#pragma once

#include "scene/scene.h"

#include <cstdint>

namespace scenefmt {

constexpr uint8_t LeadByte = 0x80;    // first byte of every stream, not interpreted
constexpr uint8_t TailByte = 0x78;    // after the last record, never read
constexpr int StreamAlignment = 8;    // streams are stored zero-padded to this
constexpr int MaxNameBytes = 255;

// Text names of the record types; "other" writes any type the loader ignores.
struct TypeName {
    uint8_t type;
    const char* name;
};
constexpr TypeName typeNames[] = {
    {RecordSphere, "sphere"},       {RecordBox, "box"},           {RecordCylinder, "cylinder"}, {RecordLight, "light"},
    {RecordDeform, "deform"},       {RecordTransform, "transform"}, {RecordMaterial, "material"}, {RecordFlipFaces, "flip"},
    {RecordCopyObject, "copy"},
};
inline bool knownType(uint32_t type)
{
    for (const TypeName& t : typeNames)
        if (t.type == type) return true;
    return false;
}

// Mode names: deform 1..3, transform 0..2, material units 0..2.
constexpr const char* deformModes[] = {nullptr, "displace", "twist", "scale"};
constexpr const char* transformModes[] = {"translate", "rotate", "scale"};
constexpr const char* unitModes[] = {"none", "plain", "sphere"};

}
