// The texture script's stored record layouts, as one table the compiler and
// the decompiler both walk, so the two can never disagree about a field.
#pragma once

#include <cstdint>

// What one stored item of a record is.
enum class TextureItem : uint8_t {
    Ramp,     // count byte, then count stops of colour (32-bit) and position (16-bit)
    Colour,   // one 32-bit colour: stop 1 of the default ramp
    Layer,    // one byte, a layer index 0..7
    U8,       // one byte
    U16,      // two bytes (the low half of param1)
    U32,      // four bytes, unsigned
    S32,      // four bytes, two's complement
    Hex32,    // four bytes written as a hex colour (colourise's two colours)
    F32,      // IEEE single (colourise's amount)
    Text,     // length byte, then that many characters
    Packed,   // four bytes assembled from the sub-fields below
};

// One part of a packed 32-bit word: `bits` wide from bit `shift`; the text
// form shows the stored value plus `bias` (a rectangle's size is stored minus one).
struct TexturePackedPart {
    const char* key;
    uint8_t shift;
    uint8_t bits;
    int8_t bias;
    int64_t min;   // in the text form's terms
};

struct TextureItemDesc {
    TextureItem kind;
    const char* key;
    bool optional;   // no effect on the image: may be left out, stored as zero (or the default ramp)
    int64_t min, max;
    TexturePackedPart parts[4];
    int partCount;
};

struct TextureOperatorDesc {
    const char* name;   // operator name in the text form; null for a slot without one
    TextureItemDesc items[6];
    int itemCount;
};

constexpr int TextureMaxRecords = 255;
constexpr int TextureMaxText = 130;
constexpr int TextureLayerCount = 8;
constexpr uint8_t TextureMarker = 0x81;
constexpr int TextureNamedOpcodes = 31;   // 31 to 255 store nothing after opcode and target

// Layout of opcode 0..30; null name means a "nop" record with no operator.
extern const TextureOperatorDesc textureOperators[TextureNamedOpcodes];

// The text form's name of any opcode: an operator's name, else "nopN".
const char* textureOpName(int opcode, char* buffer, int bufferSize);
// The opcode a text-form name stands for; -1 when none does.
int textureOpcodeByName(const char* name);
// Items of an opcode (empty for 31..255).
const TextureOperatorDesc& textureDesc(int opcode);
