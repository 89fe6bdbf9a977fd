// The show's texture script format: a row per opcode 0..30 with the
// operator's fields in stored order, where the parser keeps each one, and
// the call that runs it. The checks at the end hold every row together at
// compile time.
#include "texgen/texgen_local.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

using namespace texgen;

// Never defined, and not constexpr: a row that reaches one of these does not compile.
void fieldKeptInAMemberOfAnotherType();
void moreFieldsThanARowHolds();

namespace {

constexpr int64_t ByteMax = 0xFF;
constexpr int64_t HalfMax = 0xFFFF;
constexpr int64_t WordMax = 0xFFFFFFFFll;
constexpr int64_t SignedMin = -0x80000000ll;
constexpr int64_t SignedMax = 0x7FFFFFFFll;

// What a TextureOp member holds, so a row cannot keep a field in a member
// of another type.
enum class Member : uint8_t { None, Word, Real, Ramp, Characters };
struct Slot {
    uint16_t offset;
    Member member;
};
template <typename T>
constexpr Member memberOf()
{
    if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>) return Member::Word;
    if constexpr (std::is_same_v<T, float>) return Member::Real;
    if constexpr (std::is_same_v<T, ColourRamp>) return Member::Ramp;
    if constexpr (std::is_same_v<T, char[MaxTextLength + 1]>) return Member::Characters;
    return Member::None;
}
template <typename T>
constexpr Slot slotOf(size_t offset)
{
    return {uint16_t(offset), memberOf<std::remove_cvref_t<T>>()};
}
// The member of TextureOp a field is kept in.
#define KEPT(member) slotOf<decltype(std::declval<TextureOp&>().member)>(offsetof(TextureOp, member))
constexpr Slot dropped{FieldNotKept, Member::None};

constexpr Member memberFor(ScriptFieldKind kind)
{
    switch (kind) {
    case ScriptFieldKind::Real: return Member::Real;
    case ScriptFieldKind::Ramp:
    case ScriptFieldKind::RampColour: return Member::Ramp;
    case ScriptFieldKind::Text: return Member::Characters;
    default: return Member::Word;
    }
}

constexpr ScriptField field(ScriptFieldKind kind, const char* name, int64_t min, int64_t max, Slot slot)
{
    if (slot.offset != FieldNotKept && slot.member != memberFor(kind)) fieldKeptInAMemberOfAnotherType();
    return {name, kind, min, max, false, 0, slot.offset, {}, 0};
}
constexpr ScriptField layer(const char* name, Slot slot)
{
    return field(ScriptFieldKind::Layer, name, 0, TextureLayerCount - 1, slot);
}
constexpr ScriptField byte(const char* name, Slot slot, int64_t min = 0, int64_t max = ByteMax)
{
    return field(ScriptFieldKind::Byte, name, min, max, slot);
}
constexpr ScriptField half(const char* name, Slot slot) { return field(ScriptFieldKind::Half, name, 0, HalfMax, slot); }
constexpr ScriptField word(const char* name, Slot slot, int64_t min = 0, int64_t max = WordMax)
{
    return field(ScriptFieldKind::Word, name, min, max, slot);
}
constexpr ScriptField signedWord(const char* name, Slot slot)
{
    return field(ScriptFieldKind::SignedWord, name, SignedMin, SignedMax, slot);
}
constexpr ScriptField colour(const char* name, Slot slot)
{
    return field(ScriptFieldKind::Colour, name, 0, WordMax, slot);
}
constexpr ScriptField real(const char* name, Slot slot) { return field(ScriptFieldKind::Real, name, 0, 0, slot); }
constexpr ScriptField ramp(Slot slot) { return field(ScriptFieldKind::Ramp, "ramp", MinRampStops, RampStops, slot); }
constexpr ScriptField rampColour(Slot slot) { return field(ScriptFieldKind::RampColour, "colour", 0, WordMax, slot); }
constexpr ScriptField characters(const char* name, Slot slot)
{
    return field(ScriptFieldKind::Text, name, 0, MaxTextLength, slot);
}
// A Word stored as bit fields, each written in the text form by its own name.
constexpr ScriptField packed(const char* name, Slot slot, std::initializer_list<ScriptFieldPart> parts)
{
    ScriptField f = word(name, slot);
    for (const ScriptFieldPart& part : parts) f.parts[f.partCount++] = part;   // past MaxFieldParts: not a constant
    return f;
}
constexpr ScriptFieldPart part(const char* name, uint8_t shift, uint8_t bits, int8_t bias = 0, int64_t min = 0)
{
    return {name, shift, bits, bias, min, (int64_t(1) << bits) - 1 + bias};
}
// A field its record stores and nothing reads: any value, zero when the text leaves it out.
constexpr ScriptField spare(ScriptField f)
{
    f.optional = true;
    return f;
}

constexpr ScriptField source = layer("source", KEPT(source));

constexpr TextureOperatorFormat row(uint32_t opcode, const char* name, std::initializer_list<ScriptField> fields,
                                    TextureOperatorRun run)
{
    TextureOperatorFormat r{opcode, name, {}, 0, run};
    if (fields.size() > size_t(MaxOperatorFields)) moreFieldsThanARowHolds();
    for (const ScriptField& f : fields) r.fields[r.fieldCount++] = f;
    return r;
}
// An opcode without an operator: its fields are read and change nothing.
constexpr TextureOperatorFormat none(uint32_t opcode, std::initializer_list<ScriptField> fields = {})
{
    return row(opcode, nullptr, fields, nullptr);
}

using Layers = uint32_t* const*;

// Exponents above 8 would step past the 256-pixel layer; cells and discs
// need at least one point and a radius of one pixel, text a cell height of
// one; points and blur passes stop at their limits.
constexpr TextureOperatorFormat rows[] = {
    row(OpCells, "cells",
        {ramp(KEPT(ramp)), word("points", KEPT(cells.points), 1, MaxCellPoints), byte("seed", KEPT(cells.seed))},
        [](const TextureOp& op, Layers l) { cells(l[op.target], op.cells.points, op.cells.seed, op.ramp); }),
    row(OpRadialGradient, "radialGradient", {ramp(KEPT(ramp)), word("radius", KEPT(radialGradient.radius), 1)},
        [](const TextureOp& op, Layers l) { radialGradient(l[op.target], op.radialGradient.radius, op.ramp); }),
    row(OpFractalNoise, "fractalNoise", {ramp(KEPT(ramp)), byte("seed", KEPT(fractalNoise.seed))},
        [](const TextureOp& op, Layers l) { fractalNoise(l[op.target], op.fractalNoise.seed, op.ramp); }),
    row(OpSinePlasma, "sinePlasma",
        {ramp(KEPT(ramp)), word("xExponent", KEPT(sinePlasma.xExponent), 0, 8),
         word("yExponent", KEPT(sinePlasma.yExponent), 0, 8)},
        [](const TextureOp& op, Layers l) {
            sinePlasma(l[op.target], op.sinePlasma.xExponent, op.sinePlasma.yExponent, op.ramp);
        }),
    row(OpValueNoise, "valueNoise",
        {ramp(KEPT(ramp)), word("step", KEPT(valueNoise.step), 0, 8), byte("seed", KEPT(valueNoise.seed))},
        [](const TextureOp& op, Layers l) {
            valueNoise(l[op.target], op.valueNoise.step, op.valueNoise.seed, op.ramp);
        }),
    none(5, {spare(ramp(dropped)), spare(word("word", dropped))}),
    row(OpText, "text",
        {rampColour(KEPT(ramp)),
         packed("placement", KEPT(text.placement), {part("height", 0, 16, 0, 1), part("x", 16, 8), part("y", 24, 8)}),
         characters("text", KEPT(text.text))},
        [](const TextureOp& op, Layers l) { text(l[op.target], op.text.placement, op.text.text, op.ramp); }),
    row(OpWhiteNoise, "whiteNoise",
        {ramp(KEPT(ramp)), byte("range", KEPT(whiteNoise.range)), byte("seed", KEPT(whiteNoise.seed))},
        [](const TextureOp& op, Layers l) {
            whiteNoise(l[op.target], op.whiteNoise.range, op.whiteNoise.seed, op.ramp);
        }),
    row(OpRectangle, "rectangle",
        {rampColour(KEPT(ramp)),
         packed("bounds", KEPT(rectangle.bounds),
                {part("x", 8, 8), part("y", 0, 8), part("width", 24, 8, 1, 1), part("height", 16, 8, 1, 1)}),
         spare(byte("spare", dropped))},
        [](const TextureOp& op, Layers l) { rectangle(l[op.target], op.rectangle.bounds, op.ramp); }),
    none(9), none(10), none(11), none(12), none(13), none(14), none(15),
    row(OpModulate, "modulate", {source, byte("shift", KEPT(modulate.shift))},
        [](const TextureOp& op, Layers l) { modulate(l[op.target], l[op.source], op.modulate.shift); }),
    row(OpColourise, "colourise",
        {source, colour("colourA", KEPT(colourise.colourA)), colour("colourB", KEPT(colourise.colourB)),
         real("amount", KEPT(colourise.amount)), byte("mode", KEPT(colourise.mode))},
        [](const TextureOp& op, Layers l) {
            colourise(l[op.target], l[op.source], op.colourise.colourA, op.colourise.colourB, op.colourise.amount,
                      uint8_t(op.colourise.mode));
        }),
    row(OpEmboss, "emboss", {source, word("direction", KEPT(emboss.direction), 0, 1)},
        [](const TextureOp& op, Layers l) { emboss(l[op.target], l[op.source], op.emboss.direction); }),
    row(OpInvert, "invert", {source}, [](const TextureOp& op, Layers l) { invert(l[op.target], l[op.source]); }),
    row(OpWaveDistort, "waveDistort",
        {source, spare(byte("spare", dropped)), word("xWaves", KEPT(waveDistort.xWaves)),
         word("yWaves", KEPT(waveDistort.yWaves))},
        [](const TextureOp& op, Layers l) {
            waveDistort(l[op.target], l[op.source], op.waveDistort.xWaves, op.waveDistort.yWaves);
        }),
    row(OpBlur, "blur",
        {word("horizontal", KEPT(blur.horizontal), 0, MaxBlurPasses),
         word("vertical", KEPT(blur.vertical), 0, MaxBlurPasses)},
        [](const TextureOp& op, Layers l) { blur(l[op.target], op.blur.horizontal, op.blur.vertical); }),
    // Opcode 22 occurs in the content nine times and changes nothing.
    none(22, {spare(layer("source", dropped)), spare(byte("byte", dropped)), spare(word("firstWord", dropped)),
              spare(word("secondWord", dropped))}),
    row(OpMix, "mix",
        {source, word("sourceWeight", KEPT(mix.sourceWeight)), word("targetWeight", KEPT(mix.targetWeight))},
        [](const TextureOp& op, Layers l) {
            mix(l[op.target], l[op.source], op.mix.sourceWeight, op.mix.targetWeight);
        }),
    row(OpScroll, "scroll", {signedWord("dx", KEPT(scroll.dx)), signedWord("dy", KEPT(scroll.dy))},
        [](const TextureOp& op, Layers l) { scroll(l[op.target], op.scroll.dx, op.scroll.dy); }),
    row(OpTwirl, "twirl", {signedWord("strength", KEPT(twirl.strength))},
        [](const TextureOp& op, Layers l) { twirl(l[op.target], op.twirl.strength); }),
    row(OpPixelate, "pixelate",
        {word("widthExponent", KEPT(pixelate.widthExponent), 0, 8),
         word("heightExponent", KEPT(pixelate.heightExponent), 0, 8)},
        [](const TextureOp& op, Layers l) {
            pixelate(l[op.target], op.pixelate.widthExponent, op.pixelate.heightExponent);
        }),
    none(27),
    none(28, {spare(word("firstWord", dropped)), spare(word("secondWord", dropped))}),
    none(29, {spare(layer("source", dropped)), spare(half("half", dropped))}),
    row(OpCombine, "combine", {source, word("mode", KEPT(combine.mode))},
        [](const TextureOp& op, Layers l) { combine(l[op.target], l[op.source], op.combine.mode); }),
};
#undef KEPT

// ---- what holds the rows together ----

constexpr bool same(const char* a, const char* b)
{
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// Row i is opcode i, and a row runs an operator exactly when it has a name.
constexpr bool everyRowInItsPlaceAndEveryOperatorRuns()
{
    for (size_t i = 0; i < std::size(rows); ++i)
        if (rows[i].opcode != i || (rows[i].name == nullptr) != (rows[i].run == nullptr)) return false;
    return true;
}
static_assert(everyRowInItsPlaceAndEveryOperatorRuns());

// Operator names are distinct and never taken for a nop or the marker record.
constexpr bool operatorNamesAreDistinct()
{
    for (size_t i = 0; i < std::size(rows); ++i) {
        const char* name = rows[i].name;
        if (!name) continue;
        if (same(name, "marker") || (name[0] == 'n' && name[1] == 'o' && name[2] == 'p')) return false;
        for (size_t j = 0; j < i; ++j)
            if (rows[j].name && same(rows[j].name, name)) return false;
    }
    return true;
}
static_assert(operatorNamesAreDistinct());

// Within a record every key of the text form (target, the fields, the parts
// of packed fields) is distinct.
constexpr bool keysAreDistinct(const TextureOperatorFormat& r)
{
    const char* keys[1 + MaxOperatorFields * MaxFieldParts] = {"target"};
    int count = 1;
    for (int i = 0; i < r.fieldCount; ++i) {
        const ScriptField& f = r.fields[i];
        for (int p = 0; p < (f.partCount ? f.partCount : 1); ++p) {
            const char* key = f.partCount ? f.parts[p].name : f.name;
            for (int k = 0; k < count; ++k)
                if (same(keys[k], key)) return false;
            keys[count++] = key;
        }
    }
    return true;
}
constexpr bool everyRowsKeysAreDistinct()
{
    for (const TextureOperatorFormat& r : rows)
        if (!keysAreDistinct(r)) return false;
    return true;
}
static_assert(everyRowsKeysAreDistinct());

constexpr TextureOperatorFormat storesNothing{0, nullptr, {}, 0, nullptr};

}   // namespace

constinit const TextureScriptFormat textureScriptFormat{rows, int(std::size(rows))};

const TextureOperatorFormat& textureOperatorFormat(const TextureScriptFormat& format, uint32_t opcode)
{
    return opcode < uint32_t(format.operatorCount) ? format.operators[opcode] : storesNothing;
}

const char* textureOperatorName(const TextureScriptFormat& format, uint32_t opcode, char* buffer, int bufferSize)
{
    const TextureOperatorFormat& r = textureOperatorFormat(format, opcode);
    if (r.name) return r.name;
    std::snprintf(buffer, size_t(bufferSize), "nop%u", opcode);
    return buffer;
}

int textureOpcodeByName(const TextureScriptFormat& format, const char* name)
{
    for (int opcode = 0; opcode < format.operatorCount; ++opcode)
        if (format.operators[opcode].name && std::strcmp(format.operators[opcode].name, name) == 0) return opcode;
    if (std::strncmp(name, "nop", 3) != 0) return -1;
    const char* digits = name + 3;
    int value = 0;
    int count = 0;
    for (const char* p = digits; *p; ++p, ++count) {
        if (*p < '0' || *p > '9' || count >= 3) return -1;
        value = value * 10 + (*p - '0');
    }
    if (count == 0 || (digits[0] == '0' && count > 1) || value > 255) return -1;
    return textureOperatorFormat(format, uint32_t(value)).name ? -1 : value;
}
