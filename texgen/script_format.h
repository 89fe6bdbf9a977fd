// The texture script's stored format, written down once: the script's
// constants and one row per opcode with the operator's name and the fields
// it stores after its opcode and target, in stored order, each with its
// stored kind, the values it accepts and its default. The show's parser and
// interpreter, the content compiler and its decompiler all walk this table,
// so none of them can accept a record another refuses.
//
// A stored script, little-endian and unaligned throughout: byte 0 a marker
// (not interpreted), byte 1 the record count, then the records back to back,
// each an opcode byte, a target layer byte and the fields of the opcode's
// row. Opcodes past the table store nothing more. Whatever follows the last
// record is not read.
//
// Adding an operator: a row in texgen/script_format.cpp (its fields and the
// call that runs it), a member in TextureOp for its fields, the operator.
#pragma once

#include <cstdint>

// ---- the script ---------------------------------------------------------------

constexpr uint8_t TextureScriptMarker = 0x81;   // byte 0 of every stored script
constexpr int MaxScriptRecords = 255;           // the count is one byte
constexpr int TextureLayerCount = 8;            // layer indices 0..7
constexpr int MaxTextLength = 130;              // characters of one text record
constexpr int MinRampStops = 2;
constexpr int RampStops = 8;                    // the most a ramp stores, and what it holds
constexpr int RampSegment = 8192;               // a default stop i sits at i x 8192
// Limits beyond the fields' widths, so that no script asks for unbounded work.
constexpr uint32_t MaxCellPoints = 65536;   // one per pixel; bounds the point tables and the time
constexpr uint32_t MaxBlurPasses = 65536;   // bounds the time (the content uses up to 100)

// The opcodes that have an operator.
enum Opcode : uint32_t {
    OpCells = 0,
    OpRadialGradient = 1,
    OpFractalNoise = 2,
    OpSinePlasma = 3,
    OpValueNoise = 4,
    OpText = 6,
    OpWhiteNoise = 7,
    OpRectangle = 8,
    OpModulate = 16,
    OpColourise = 17,
    OpEmboss = 18,
    OpInvert = 19,
    OpWaveDistort = 20,
    OpBlur = 21,
    OpMix = 23,
    OpScroll = 24,
    OpTwirl = 25,
    OpPixelate = 26,
    OpCombine = 30,
};

// ---- the table ----------------------------------------------------------------

// How one field is stored.
enum class ScriptFieldKind : uint8_t {
    Layer,        // 1 byte: a layer index below TextureLayerCount
    Byte,         // 1 byte, unsigned
    Half,         // 2 bytes, unsigned
    Word,         // 4 bytes, unsigned; or packed from parts
    SignedWord,   // 4 bytes, two's complement
    Colour,       // 4 bytes 0xAARRGGBB, any value
    Real,         // 4 bytes IEEE single, finite
    Ramp,         // a count byte (2..8), then that many stops: colour (4 bytes), position (2 bytes)
    RampColour,   // 4 bytes: the colour of stop 1 of the default ramp, which then runs from black to it
    Text,         // a length byte (0..MaxTextLength), then that many characters, no NUL
};

// Bytes a field of a fixed-size kind takes; 0 for Ramp and Text, whose
// size follows from their count and length bytes.
constexpr int storedBytes(ScriptFieldKind kind)
{
    switch (kind) {
    case ScriptFieldKind::Layer:
    case ScriptFieldKind::Byte: return 1;
    case ScriptFieldKind::Half: return 2;
    case ScriptFieldKind::Ramp:
    case ScriptFieldKind::Text: return 0;
    default: return 4;
    }
}

// One bit field of a packed Word: `bits` wide from bit `shift`; its value is
// the stored bits plus `bias` (a rectangle's width is stored minus one).
struct ScriptFieldPart {
    const char* name;   // its key in the text form
    uint8_t shift;
    uint8_t bits;
    int8_t bias;
    int64_t min, max;   // accepted values, bias included
};

constexpr int MaxFieldParts = 4;
constexpr uint16_t FieldNotKept = 0xFFFF;   // read and checked, then dropped: the value changes nothing

struct ScriptField {
    const char* name;         // the engine's name, also its key in the text form
    ScriptFieldKind kind;
    int64_t min, max;         // accepted values of an integer kind; of Text the length
    bool optional;            // changes nothing: the text form may leave it out, and it is then the default
    int64_t defaultValue;     // of an integer kind; an optional Ramp defaults to the default ramp
    uint16_t offset;          // where the parser keeps it in the engine's parsed record, or FieldNotKept
    ScriptFieldPart parts[MaxFieldParts];   // a packed Word, written in the text form as its parts
    int partCount;
};

struct TextureOp;   // the engine's parsed record (texgen's own)
// Runs one parsed record over the script's eight layers.
using TextureOperatorRun = void (*)(const TextureOp& op, uint32_t* const* layers);

constexpr int MaxOperatorFields = 6;

struct TextureOperatorFormat {
    uint32_t opcode;
    const char* name;                        // null for an opcode without an operator ("nopN" in the text form)
    ScriptField fields[MaxOperatorFields];   // stored after the opcode and target, in this order
    int fieldCount;
    TextureOperatorRun run;                  // null exactly when the name is: the record changes nothing
};

struct TextureScriptFormat {
    const TextureOperatorFormat* operators;   // operators[i] is the row of opcode i
    int operatorCount;                         // opcodes from here to 255 store nothing
};

// The show's own format: opcodes 0 to 30.
extern const TextureScriptFormat textureScriptFormat;

// The row of any opcode; past the table, one without name, fields or run
// (whose own opcode field then reads 0).
const TextureOperatorFormat& textureOperatorFormat(const TextureScriptFormat& format, uint32_t opcode);
// The text form's name of an opcode: its operator's, else "nopN" written into `buffer`.
const char* textureOperatorName(const TextureScriptFormat& format, uint32_t opcode, char* buffer, int bufferSize);
// The opcode a text-form name stands for (an operator's name, or "nopN" for
// an opcode without one, N without leading zeros); -1 when none.
int textureOpcodeByName(const TextureScriptFormat& format, const char* name);
