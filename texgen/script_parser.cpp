// The stored script format: a marker byte, a record count, then records of an
// opcode, a target layer and the fields the opcode stores. Every read is
// checked against the blob's length, and every value an operator cannot
// work with is refused here, so the operators themselves need no checks.
#include "texgen/texgen_local.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

const char* opcodeName(uint32_t opcode)
{
    switch (opcode) {
    case OpCells: return "cells";
    case OpRadialGradient: return "radialGradient";
    case OpFractalNoise: return "fractalNoise";
    case OpSinePlasma: return "sinePlasma";
    case OpValueNoise: return "valueNoise";
    case OpText: return "text";
    case OpWhiteNoise: return "whiteNoise";
    case OpRectangle: return "rectangle";
    case OpModulate: return "modulate";
    case OpColourise: return "colourise";
    case OpEmboss: return "emboss";
    case OpInvert: return "invert";
    case OpWaveDistort: return "waveDistort";
    case OpBlur: return "blur";
    case OpMix: return "mix";
    case OpScroll: return "scroll";
    case OpTwirl: return "twirl";
    case OpPixelate: return "pixelate";
    case OpCombine: return "combine";
    default: return "none";
    }
}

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
// One record being read: every field read names itself for the message when
// the script ends too soon.
struct RecordReader {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t position;
    uint32_t opcode;
    TextureScriptError* error;

    bool fits(uint32_t count, const char* field)
    {
        if (size - position >= count) return true;
        return refuse(error, position, "%s (opcode %u): the script ends in its %s (%u bytes in all)",
                      opcodeName(opcode), opcode, field, size);
    }
    bool u8(uint32_t* value, const char* field)
    {
        if (!fits(1, field)) return false;
        *value = bytes[position++];
        return true;
    }
    bool u16(uint32_t* value, const char* field)
    {
        if (!fits(2, field)) return false;
        *value = uint32_t(bytes[position]) | uint32_t(bytes[position + 1]) << 8;
        position += 2;
        return true;
    }
    bool u32(uint32_t* value, const char* field)
    {
        if (!fits(4, field)) return false;
        *value = uint32_t(bytes[position]) | uint32_t(bytes[position + 1]) << 8 |
                 uint32_t(bytes[position + 2]) << 16 | uint32_t(bytes[position + 3]) << 24;
        position += 4;
        return true;
    }
    // Refuses with the offset of the field just read (`width` bytes back).
    bool bad(uint32_t width, const char* format, ...)
    {
        if (!error) return false;
        error->offset = position - width;
        int used = std::snprintf(error->message, sizeof error->message, "%s (opcode %u): ", opcodeName(opcode), opcode);
        va_list args;
        va_start(args, format);
        std::vsnprintf(error->message + used, sizeof error->message - size_t(used), format, args);
        va_end(args);
        return false;
    }
    bool layer(uint32_t* value, const char* field)
    {
        if (!u8(value, field)) return false;
        if (*value >= uint32_t(LayerCount)) return bad(1, "%s layer %u is not one of 0 to 7", field, *value);
        return true;
    }
    bool ramp(ColourRamp* ramp)
    {
        uint32_t count = 0;
        if (!u8(&count, "ramp stop count")) return false;
        if (count < 2 || count > uint32_t(RampStops)) return bad(1, "a ramp of %u stops; a ramp has 2 to 8", count);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t position = 0;
            if (!u32(&ramp->colours[i], "ramp colours") || !u16(&position, "ramp positions")) return false;
            ramp->positions[i] = uint16_t(position);
        }
        ramp->count = uint8_t(count);
        ramp->current = uint8_t(count - 1);
        return true;
    }
    bool colour(ColourRamp* ramp)
    {
        // Stop 1 of the default ramp: black to the colour, which is colours[1].
        ramp->current = 1;
        return u32(&ramp->colours[1], "colour");
    }
    bool exponent(uint32_t* value, const char* field)
    {
        if (!u32(value, field)) return false;
        if (*value > 8) return bad(4, "%s %u is above 8", field, *value);
        return true;
    }
    bool passes(uint32_t* value, const char* field)
    {
        if (!u32(value, field)) return false;
        if (*value > MaxBlurPasses) return bad(4, "%u %s; blur takes at most %u", *value, field, MaxBlurPasses);
        return true;
    }
};
}

bool parseTextureOp(const uint8_t* script, uint32_t size, uint32_t* position, TextureOp* op,
                    TextureScriptError* error)
{
    // No opcode yet to name in the message.
    if (*position >= size) return refuse(error, *position, "the script ends before its opcode (%u bytes in all)", size);
    RecordReader in{script, size, *position, 0, error};
    if (!in.u8(&op->opcode, "opcode")) return false;
    in.opcode = op->opcode;
    if (!in.layer(&op->target, "target")) return false;

    bool ok = true;
    uint32_t byte = 0, length = 0;
    switch (op->opcode) {
    case OpCells:
        ok = in.ramp(&op->ramp) && in.u32(&op->param1, "point count");
        if (ok && (op->param1 == 0 || op->param1 > MaxCellPoints))
            ok = in.bad(4, "%u points; cells takes 1 to %u", op->param1, MaxCellPoints);
        ok = ok && in.u8(&op->seed, "seed");
        break;
    case OpRadialGradient:
        ok = in.ramp(&op->ramp) && in.u32(&op->param1, "radius");
        if (ok && op->param1 == 0) ok = in.bad(4, "radius 0; the radius is at least 1");
        break;
    case OpFractalNoise: ok = in.ramp(&op->ramp) && in.u8(&op->seed, "seed"); break;
    case OpSinePlasma:
        ok = in.ramp(&op->ramp) && in.exponent(&op->param1, "horizontal exponent") &&
             in.exponent(&op->param2, "vertical exponent");
        break;
    case OpValueNoise:
        ok = in.ramp(&op->ramp) && in.exponent(&op->param1, "step exponent") && in.u8(&op->seed, "seed");
        break;
    case 5: ok = in.ramp(&op->ramp) && in.u32(&op->param1, "parameter"); break;
    case OpText:
        ok = in.colour(&op->ramp) && in.u32(&op->param1, "height and position");
        if (ok && (op->param1 & 0xFFFF) == 0) ok = in.bad(4, "cell height 0; the height is at least 1");
        ok = ok && in.u8(&length, "text length");
        if (ok && length > uint32_t(MaxTextLength))
            ok = in.bad(1, "%u characters; text takes at most %d", length, MaxTextLength);
        ok = ok && in.fits(length, "text");
        if (ok) {
            std::memcpy(op->text, script + in.position, length);   // stored without a NUL
            op->text[length] = '\0';
            in.position += length;
        }
        break;
    case OpWhiteNoise:
        ok = in.ramp(&op->ramp) && in.u8(&op->param1, "range") && in.u8(&op->seed, "seed");
        break;
    case OpRectangle:
        ok = in.colour(&op->ramp) && in.u32(&op->param1, "position and size") && in.u8(&byte, "flag");
        op->flag = uint8_t(byte);
        break;
    case OpModulate: ok = in.layer(&op->source, "source") && in.u8(&op->extra, "channel shift"); break;
    case OpColourise:
        ok = in.layer(&op->source, "source") && in.u32(&op->extra, "first colour") &&
             in.u32(&op->colourB, "second colour") && in.u32(&byte, "amount");
        if (ok) {
            std::memcpy(&op->amount, &byte, sizeof op->amount);
            if (!std::isfinite(op->amount)) ok = in.bad(4, "the amount is not a finite number");
        }
        ok = ok && in.u8(&byte, "mode");
        op->flag = uint8_t(byte);
        break;
    case OpEmboss:
        ok = in.layer(&op->source, "source") && in.u32(&op->param1, "direction");
        if (ok && op->param1 > 1) ok = in.bad(4, "direction %u; emboss takes 0 or 1", op->param1);
        break;
    case OpInvert: ok = in.layer(&op->source, "source"); break;
    case OpWaveDistort:
    case 22:
        ok = in.layer(&op->source, "source") && in.u8(&op->extra, "extra byte") && in.u32(&op->param1, "first wave") &&
             in.u32(&op->param2, "second wave");
        break;
    case OpBlur:
        ok = in.passes(&op->param1, "horizontal passes") && in.passes(&op->param2, "vertical passes");
        break;
    case OpMix:
        ok = in.layer(&op->source, "source") && in.u32(&op->param1, "source weight") &&
             in.u32(&op->param2, "target weight");
        break;
    case OpScroll:
    case 28: ok = in.u32(&op->param1, "first parameter") && in.u32(&op->param2, "second parameter"); break;
    case OpTwirl: ok = in.u32(&op->param1, "strength"); break;
    case OpPixelate:
        ok = in.exponent(&op->param1, "width exponent") && in.exponent(&op->param2, "height exponent");
        break;
    case 29: ok = in.layer(&op->source, "source") && in.u16(&op->param1, "parameter"); break;
    case OpCombine: ok = in.layer(&op->source, "source") && in.u32(&op->param1, "mode"); break;
    default: break;   // 9 to 15, 27, 31 to 255: nothing stored
    }
    if (ok) *position = in.position;
    return ok;
}

bool parseTextureScript(const uint8_t* script, uint32_t size, std::vector<TextureOp>* ops, TextureScriptError* error)
{
    if (!script) size = 0;
    if (size < 2) return refuse(error, size, "the script ends before its record count (%u bytes)", size);
    const uint32_t count = script[1];   // byte 0 is a marker and is not read
    if (count == 0) return refuse(error, 1, "no records; the image is the layer of the last record");
    ops->assign(count, TextureOp{});
    uint32_t position = 2;
    for (uint32_t i = 0; i < count; ++i) {
        TextureOp& op = (*ops)[i];
        op.ramp = defaultRamp();
        TextureScriptError reason{};
        if (!parseTextureOp(script, size, &position, &op, &reason))
            return refuse(error, reason.offset, "record %u of %u, %s", i + 1, count, reason.message);
    }
    return true;
}
