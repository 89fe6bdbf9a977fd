// Reading stored scripts: a marker byte, a record count, then records of an
// opcode, a target layer and the fields the opcode's row in the format
// lists. Every read is checked against the blob's length, and every value
// outside what its row accepts is refused here, so the operators themselves
// need no checks.
#include "texgen/texgen_local.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace texgen;

static bool refuse(TextureScriptError* error, uint32_t offset, const char* format, ...)
{
    if (error) {
        error->offset = offset;
        va_list args;
        va_start(args, format);
        std::vsnprintf(error->message, sizeof error->message, format, args);
        va_end(args);
    }
    return false;
}

namespace {
// One record being read: every message names the record's operator, and
// every read names its field for the message when the script ends too soon.
struct RecordReader {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t position;
    uint32_t opcode;
    const TextureScriptFormat& format;
    TextureScriptError* error;
    char nop[8];

    // The operator's name, only ever wanted for a message.
    const char* name() { return textureOperatorName(format, opcode, nop, sizeof nop); }
    bool fits(uint32_t count, const char* field, const char* part = "")
    {
        if (size - position >= count) return true;
        return refuse(error, position, "%s (opcode %u): the script ends in its %s%s (%u bytes in all)", name(), opcode,
                      field, part, size);
    }
    uint32_t take(uint32_t width)
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < width; ++i) value |= uint32_t(bytes[position + i]) << (8 * i);
        position += width;
        return value;
    }
    // Refuses with the offset of the field just read (`width` bytes back).
    bool bad(uint32_t width, const char* reason, ...)
    {
        if (!error) return false;
        error->offset = position - width;
        int used = std::snprintf(error->message, sizeof error->message, "%s (opcode %u): ", name(), opcode);
        va_list args;
        va_start(args, reason);
        std::vsnprintf(error->message + used, sizeof error->message - size_t(used), reason, args);
        va_end(args);
        return false;
    }
    bool within(uint32_t width, const char* field, int64_t value, int64_t min, int64_t max)
    {
        if (value >= min && value <= max) return true;
        return bad(width, "%s %lld is outside %lld to %lld", field, static_cast<long long>(value),
                   static_cast<long long>(min), static_cast<long long>(max));
    }
    bool layer(uint32_t* value, const char* field)
    {
        if (!fits(1, field)) return false;
        *value = take(1);
        if (*value >= uint32_t(TextureLayerCount)) return bad(1, "%s layer %u is not one of 0 to 7", field, *value);
        return true;
    }
    bool ramp(ColourRamp* ramp, const ScriptField& field)
    {
        if (!fits(1, field.name, " stop count")) return false;
        const uint32_t count = take(1);
        if (int64_t(count) < field.min || int64_t(count) > field.max)
            return bad(1, "a %s of %u stops; a ramp has %lld to %lld", field.name, count,
                       static_cast<long long>(field.min), static_cast<long long>(field.max));
        for (uint32_t i = 0; i < count; ++i) {
            if (!fits(4, field.name, " colours")) return false;
            ramp->colours[i] = take(4);
            if (!fits(2, field.name, " positions")) return false;
            ramp->positions[i] = uint16_t(take(2));
        }
        ramp->count = uint8_t(count);
        ramp->current = uint8_t(count - 1);
        return true;
    }
    bool text(char* text, const ScriptField& field)
    {
        if (!fits(1, field.name, " length")) return false;
        const uint32_t length = take(1);
        if (int64_t(length) > field.max)
            return bad(1, "%u characters; %s takes at most %lld", length, field.name,
                       static_cast<long long>(field.max));
        if (!fits(length, field.name)) return false;
        std::memcpy(text, bytes + position, length);   // stored without a NUL
        text[length] = '\0';
        position += length;
        return true;
    }
    bool word(uint32_t* value, const ScriptField& field)
    {
        if (!fits(4, field.name)) return false;
        *value = take(4);
        if (field.partCount == 0) return within(4, field.name, *value, field.min, field.max);
        for (int p = 0; p < field.partCount; ++p) {
            const ScriptFieldPart& part = field.parts[p];
            const int64_t v = int64_t((*value >> part.shift) & ((1u << part.bits) - 1)) + part.bias;
            if (!within(4, part.name, v, part.min, part.max)) return false;
        }
        return true;
    }

    // Reads one field as its row describes it, into `op` where the row keeps it.
    bool field(const ScriptField& field, TextureOp* op)
    {
        char* kept = field.offset == FieldNotKept ? nullptr : reinterpret_cast<char*>(op) + field.offset;
        uint32_t value = 0;
        switch (field.kind) {
        case ScriptFieldKind::Ramp:
        case ScriptFieldKind::RampColour: {
            // Through a copy: the row names the member only by its offset.
            ColourRamp r = defaultRamp();
            if (kept) std::memcpy(&r, kept, sizeof r);
            if (field.kind == ScriptFieldKind::Ramp) {
                if (!ramp(&r, field)) return false;
            } else {
                // Stop 1 of the default ramp: black to the colour, which is colours[1].
                if (!fits(4, field.name)) return false;
                r.colours[1] = take(4);
                r.current = 1;
            }
            if (kept) std::memcpy(kept, &r, sizeof r);
            return true;
        }
        case ScriptFieldKind::Text: {
            char scratch[MaxTextLength + 1];
            return text(kept ? kept : scratch, field);
        }
        case ScriptFieldKind::Layer:
            if (!layer(&value, field.name)) return false;
            break;
        case ScriptFieldKind::Byte:
        case ScriptFieldKind::Half: {
            const uint32_t width = uint32_t(storedBytes(field.kind));
            if (!fits(width, field.name)) return false;
            value = take(width);
            if (!within(width, field.name, value, field.min, field.max)) return false;
            break;
        }
        case ScriptFieldKind::Word:
            if (!word(&value, field)) return false;
            break;
        case ScriptFieldKind::SignedWord:
            if (!fits(4, field.name)) return false;
            value = take(4);
            if (!within(4, field.name, int32_t(value), field.min, field.max)) return false;
            break;
        case ScriptFieldKind::Colour:
            if (!fits(4, field.name)) return false;
            value = take(4);
            break;
        case ScriptFieldKind::Real: {
            if (!fits(4, field.name)) return false;
            value = take(4);
            float real;
            std::memcpy(&real, &value, sizeof real);
            if (!std::isfinite(real)) return bad(4, "the %s is not a finite number", field.name);
            break;
        }
        }
        if (kept) std::memcpy(kept, &value, sizeof value);   // every integer member and the float are 4 bytes
        return true;
    }
};
}

bool texgen::parseTextureOp(const uint8_t* script, uint32_t size, uint32_t* position, TextureOp* op,
                    TextureScriptError* error, const TextureScriptFormat& format)
{
    // No opcode yet to name in the message.
    if (*position >= size) return refuse(error, *position, "the script ends before its opcode (%u bytes in all)", size);
    op->opcode = script[*position];
    RecordReader in{script, size, *position + 1, op->opcode, format, error, {}};
    if (!in.layer(&op->target, "target")) return false;
    const TextureOperatorFormat& row = textureOperatorFormat(format, op->opcode);
    for (int i = 0; i < row.fieldCount; ++i)
        if (!in.field(row.fields[i], op)) return false;
    *position = in.position;
    return true;
}

bool texgen::parseTextureScript(const uint8_t* script, uint32_t size, std::vector<TextureOp>* ops, TextureScriptError* error,
                        const TextureScriptFormat& format)
{
    if (!script) size = 0;
    if (size < 2) return refuse(error, size, "the script ends before its record count (%u bytes)", size);
    const uint32_t count = script[1];   // byte 0 is a marker and is not read
    if (count == 0) return refuse(error, 1, "no records; the image is the layer of the last record");
    TextureOp blank{};
    blank.ramp = defaultRamp();
    ops->assign(count, blank);
    uint32_t position = 2;
    TextureScriptError reason;   // filled by a refusal; cleared once, not per record
    reason.offset = 0;
    reason.message[0] = '\0';
    for (uint32_t i = 0; i < count; ++i) {
        if (!parseTextureOp(script, size, &position, &(*ops)[i], &reason, format))
            return refuse(error, reason.offset, "record %u of %u, %s", i + 1, count, reason.message);
    }
    return true;
}
