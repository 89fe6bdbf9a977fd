// Stored layout of every texture opcode, with the text form's field names.
#include "tools/contentc/texture_ops.h"

#include "texgen/texgen.h"

#include <cstdio>
#include <cstring>

namespace {
// Describes how each texture opcode is stored, in a constant table indexed by opcode whose rows
// list the items in stored order. The small constexpr builders fill in the limits and flags of
// common items. The functions at the end turn an opcode into its row or its name and a name back
// into its opcode. Opcodes outside the table share one empty row, and an opcode without an
// operator gets a "nopN" name, so every opcode from 0 to 255 has one spelling.
constexpr int64_t U8Max = 0xFF;
constexpr int64_t U16Max = 0xFFFF;
constexpr int64_t U32Max = 0xFFFFFFFFll;
// The ll suffix is needed: plain 0x80000000 is an unsigned int where int has 32 bits, and negating
// it would give a positive 2147483648.
constexpr int64_t S32Min = -0x80000000ll;
constexpr int64_t S32Max = 0x7FFFFFFFll;
constexpr int64_t LayerMax = TextureLayerCount - 1;

// A ramp or colour item has no limits in this table, so both are zero. They are not a range to
// check values against.
constexpr TextureItemDesc ramp{TextureItem::Ramp, "ramp", false, 0, 0, {}, 0};
constexpr TextureItemDesc colour{TextureItem::Colour, "colour", false, 0, 0, {}, 0};
constexpr TextureItemDesc seed{TextureItem::U8, "seed", false, 0, U8Max, {}, 0};
constexpr TextureItemDesc source{TextureItem::Layer, "source", false, 0, LayerMax, {}, 0};

// Without limits the item allows all that its byte can hold. Narrower ones are given only where
// the operator needs them.
constexpr TextureItemDesc u8(const char* key, int64_t min = 0, int64_t max = U8Max)
{
    return {TextureItem::U8, key, false, min, max, {}, 0};
}
constexpr TextureItemDesc u32(const char* key, int64_t min = 0, int64_t max = U32Max)
{
    return {TextureItem::U32, key, false, min, max, {}, 0};
}
constexpr TextureItemDesc s32(const char* key) { return {TextureItem::S32, key, false, S32Min, S32Max, {}, 0}; }
// Fields of records that change nothing: any stored value, zero when left out.
// A layer stays a layer index: the show refuses a script naming layer 8 or above.
constexpr TextureItemDesc unused(TextureItem kind, const char* key)
{
    // The limit follows the stored width, so any value found in the bytes can be shown and stored
    // again.
    int64_t max = kind == TextureItem::U8 ? U8Max : kind == TextureItem::U16 ? U16Max : U32Max;
    // A layer is one byte wide but would otherwise fall to the 32-bit limit above.
    if (kind == TextureItem::Layer) max = LayerMax;
    return {kind, key, true, 0, kind == TextureItem::Ramp ? 0 : max, {}, 0};
}
}

// Exponents above 8 would step past the 256-pixel layer; cells and discs
// need at least one point and a radius of one pixel; points and blur passes
// stop where the show stops accepting them.
const TextureOperatorDesc textureOperators[TextureNamedOpcodes] = {
    /* 0 */ {"cells", {ramp, u32("points", 1, MaxCellPoints), seed}, 3},
    /* 1 */ {"radialGradient", {ramp, u32("radius", 1)}, 2},
    /* 2 */ {"fractalNoise", {ramp, seed}, 2},
    /* 3 */ {"sinePlasma", {ramp, u32("xExponent", 0, 8), u32("yExponent", 0, 8)}, 3},
    /* 4 */ {"valueNoise", {ramp, u32("step", 0, 8), seed}, 3},
    /* 5 */ {nullptr, {unused(TextureItem::Ramp, "ramp"), unused(TextureItem::U32, "param1")}, 2},
    /* 6 */
    {"text",
     {colour,
      {TextureItem::Packed, "", false, 0, 0, {{"height", 0, 16, 0, 1}, {"x", 16, 8, 0, 0}, {"y", 24, 8, 0, 0}}, 3},
      {TextureItem::Text, "text", false, 0, TextureMaxText, {}, 0}},
     3},
    /* 7 */ {"whiteNoise", {ramp, u8("range"), seed}, 3},
    /* 8 */
    {"rectangle",
     {colour,
      {TextureItem::Packed,
       "",
       false,
       0,
       0,
       {{"x", 8, 8, 0, 0}, {"y", 0, 8, 0, 0}, {"width", 24, 8, 1, 1}, {"height", 16, 8, 1, 1}},
       4},
      unused(TextureItem::U8, "flag")},
     3},
    /* 9..15 */ {nullptr, {}, 0},
    {nullptr, {}, 0},
    {nullptr, {}, 0},
    {nullptr, {}, 0},
    {nullptr, {}, 0},
    {nullptr, {}, 0},
    {nullptr, {}, 0},
    /* 16 */ {"modulate", {source, u8("shift")}, 2},
    /* 17 */
    {"colourise",
     {source,
      {TextureItem::Hex32, "colourA", false, 0, 0, {}, 0},
      {TextureItem::Hex32, "colourB", false, 0, 0, {}, 0},
      {TextureItem::F32, "amount", false, 0, 0, {}, 0},
      u8("mode")},
     5},
    /* 18 */ {"emboss", {source, u32("direction", 0, 1)}, 2},
    /* 19 */ {"invert", {source}, 1},
    /* 20 */ {"waveDistort", {source, unused(TextureItem::U8, "extra"), u32("xWaves"), u32("yWaves")}, 4},
    /* 21 */ {"blur", {u32("horizontal", 0, MaxBlurPasses), u32("vertical", 0, MaxBlurPasses)}, 2},
    /* 22 */
    {nullptr,
     {unused(TextureItem::Layer, "source"), unused(TextureItem::U8, "extra"), unused(TextureItem::U32, "param1"),
      unused(TextureItem::U32, "param2")},
     4},
    /* 23 */ {"mix", {source, u32("sourceWeight"), u32("targetWeight")}, 3},
    /* 24 */ {"scroll", {s32("dx"), s32("dy")}, 2},
    /* 25 */ {"twirl", {s32("strength")}, 1},
    /* 26 */ {"pixelate", {u32("widthExponent", 0, 8), u32("heightExponent", 0, 8)}, 2},
    /* 27 */ {nullptr, {}, 0},
    /* 28 */ {nullptr, {unused(TextureItem::U32, "param1"), unused(TextureItem::U32, "param2")}, 2},
    /* 29 */ {nullptr, {unused(TextureItem::Layer, "source"), unused(TextureItem::U16, "param1")}, 2},
    /* 30 */ {"combine", {source, u32("mode")}, 2},
};

// Static storage keeps the reference that textureDesc returns valid for the whole run.
static const TextureOperatorDesc storesNothing{nullptr, {}, 0};

// Accepts any int, negative ones included: 30 gives the row of "combine", 31 the empty row.
const TextureOperatorDesc& textureDesc(int opcode)
{
    return opcode >= 0 && opcode < TextureNamedOpcodes ? textureOperators[opcode] : storesNothing;
}

// The result points either into the table or to the caller's buffer, so the buffer must live as
// long as the name is used. It is written only for opcodes without an operator.
const char* textureOpName(int opcode, char* buffer, int bufferSize)
{
    const TextureOperatorDesc& desc = textureDesc(opcode);
    if (desc.name) return desc.name;
    // The longest name for a byte opcode, "nop255", needs 7 bytes with its final zero. A smaller
    // buffer would cut the name short.
    std::snprintf(buffer, size_t(bufferSize), "nop%d", opcode);
    return buffer;
}

// Operator names are tried first and must match exactly, case included. Rows without a name are
// skipped, since strcmp must not be given a null pointer.
int textureOpcodeByName(const char* name)
{
    for (int op = 0; op < TextureNamedOpcodes; ++op)
        if (textureOperators[op].name && std::strcmp(textureOperators[op].name, name) == 0) return op;
    // "nopN" for every opcode without an operator, written without leading zeros.
    if (std::strncmp(name, "nop", 3) != 0) return -1;
    const char* digits = name + 3;
    int value = 0;
    int count = 0;
    for (const char* p = digits; *p; ++p, ++count) {
        // A fourth digit ends the search, which keeps value at 999 or below, so the multiplication
        // cannot overflow.
        if (*p < '0' || *p > '9' || count >= 3) return -1;
        value = value * 10 + (*p - '0');
    }
    // Refuses "nop" without a number, "nop05" for its leading zero and "nop256" for its size. A
    // single "0" passes this test.
    if (count == 0 || (digits[0] == '0' && count > 1) || value > 255) return -1;
    // A number whose opcode has an operator is refused: "nop5" gives 5, but "nop16" gives -1
    // because 16 is "modulate", and "nop0" fails the same way.
    return textureDesc(value).name ? -1 : value;
}
