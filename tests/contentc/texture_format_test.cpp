// The texture script format is one table, and every consumer reads the one
// it is given: operators added to a copy of the show's table compile, parse,
// run and decompile alike; and over every field of the show's table and of
// the added rows, the compiler, the show's parser and the decompiler accept
// and refuse the same values.
#include "contentc/compiled.h"
#include "tests/texgen/script_fixtures.h"
#include "texgen/texgen_local.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace texgen;

namespace {

ScriptField field(ScriptFieldKind kind, const char* name, int64_t min, int64_t max, size_t offset)
{
    return ScriptField{name, kind, min, max, false, 0, uint16_t(offset), {}, 0};
}

// The added operators keep their values in members the show's operators own:
// the parser needs only a place of the right type.
void fillWithShade(const TextureOp& op, uint32_t* const* layers)
{
    std::fill(layers[op.target], layers[op.target] + TexturePixels, op.colourise.colourA);
}
void stampColumn(const TextureOp& op, uint32_t* const* layers)
{
    const uint32_t column = (op.text.placement >> 8) & 0xFF;
    for (uint32_t y = 0; y < op.blur.horizontal; ++y) layers[op.target][y * TextureSize + column] = op.ramp.colours[1];
}
void fillWithRampEnd(const TextureOp& op, uint32_t* const* layers)
{
    std::fill(layers[op.target], layers[op.target] + TexturePixels, rampColour(op.ramp, 1.0f));
}

// The show's 31 rows and three more, together using every stored kind, a
// packed word with a bias, an optional field whose default is not zero, and
// a field that is read and not kept.
struct ExtendedFormat {
    std::vector<TextureOperatorFormat> rows;
    TextureScriptFormat format;

    ExtendedFormat()
    {
        rows.assign(textureScriptFormat.operators, textureScriptFormat.operators + textureScriptFormat.operatorCount);
        TextureOperatorFormat tint{31, "tint", {}, 6, fillWithShade};
        tint.fields[0] = field(ScriptFieldKind::Layer, "source", 0, 7, offsetof(TextureOp, source));
        tint.fields[1] = field(ScriptFieldKind::Byte, "level", 10, 200, offsetof(TextureOp, whiteNoise.range));
        tint.fields[2] = field(ScriptFieldKind::Half, "span", 0, 0xFFFF, offsetof(TextureOp, mix.sourceWeight));
        tint.fields[3] = field(ScriptFieldKind::SignedWord, "offset", -5, 5, offsetof(TextureOp, scroll.dx));
        tint.fields[4] = field(ScriptFieldKind::Colour, "shade", 0, 0xFFFFFFFF, offsetof(TextureOp, colourise.colourA));
        tint.fields[5] = field(ScriptFieldKind::Real, "gain", 0, 0, offsetof(TextureOp, colourise.amount));
        TextureOperatorFormat stamp{32, "stamp", {}, 5, stampColumn};
        stamp.fields[0] = field(ScriptFieldKind::RampColour, "colour", 0, 0xFFFFFFFF, offsetof(TextureOp, ramp));
        stamp.fields[1] = field(ScriptFieldKind::Word, "place", 0, 0xFFFFFFFF, offsetof(TextureOp, text.placement));
        stamp.fields[1].parts[0] = {"size", 0, 4, 1, 1, 16};
        stamp.fields[1].parts[1] = {"column", 8, 8, 0, 0, 255};
        stamp.fields[1].partCount = 2;
        stamp.fields[2] = field(ScriptFieldKind::Text, "label", 0, 12, offsetof(TextureOp, text.text));
        stamp.fields[3] = field(ScriptFieldKind::Byte, "pad", 0, 0xFF, FieldNotKept);
        stamp.fields[3].optional = true;
        stamp.fields[3].defaultValue = 7;
        stamp.fields[4] = field(ScriptFieldKind::Word, "count", 2, 9, offsetof(TextureOp, blur.horizontal));
        TextureOperatorFormat wash{33, "wash", {}, 1, fillWithRampEnd};
        wash.fields[0] = field(ScriptFieldKind::Ramp, "ramp", MinRampStops, RampStops, offsetof(TextureOp, ramp));
        rows.insert(rows.end(), {tint, stamp, wash});
        format = {rows.data(), int(rows.size())};
    }
};

Compiled compile(const std::string& source, const TextureScriptFormat& format)
{
    return compileQuietly([&](std::vector<uint8_t>* bytes, Diagnostics& diag) {
        return compileTextureSource("t.ptx.txt", source, bytes, diag, format);
    });
}

bool decompile(const std::vector<uint8_t>& bytes, const TextureScriptFormat& format, std::string* text)
{
    std::string error;
    size_t used = 0;
    const bool ok = decompileTextureScript(bytes.data(), bytes.size(), text, &error, &used, format);
    if (ok) {
        EXPECT_EQ(used, bytes.size());
    }
    return ok;
}

TEST(TextureFormat, AddedOperatorsCompileParseRunAndDecompileAlike)
{
    const ExtendedFormat extended;
    const std::string source = "wash target=1 ramp=000000@0,102030@8192\n"
                               "tint target=3 source=6 level=200 span=65535 offset=-5 shade=a0b0c0 gain=0.25\n"
                               "stamp target=3 colour=ff8000 size=16 column=255 label=\"SIGN #1\" count=9\n";
    const Compiled compiled = compile(source, extended.format);
    ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
    std::vector<uint8_t> expected = {0x81, 0x03, 33, 1, 0x02, 0, 0, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0, 0x00, 0x20,
                                     31, 3, 6, 200, 0xFF, 0xFF};
    put32(expected, {0xFFFFFFFB, 0x00A0B0C0, 0x3E800000});   // offset -5, shade, gain 0.25f
    expected.insert(expected.end(), {32, 3});
    put32(expected, {0x00FF8000, 0x0000FF0F});   // colour; size 16 stored as 15 in bits 0-3, column 255 in 8-15
    expected.insert(expected.end(), {7, 'S', 'I', 'G', 'N', ' ', '#', '1', 7});   // the label, then pad's default
    put32(expected, {9});
    EXPECT_EQ(compiled.bytes, expected);

    // The show's parser, given the same table, keeps each value where its row says.
    std::vector<TextureOp> ops;
    TextureScriptError error{};
    ASSERT_TRUE(parseTextureScript(expected.data(), uint32_t(expected.size()), &ops, &error, extended.format))
        << error.message;
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].ramp.count, 2);
    EXPECT_EQ(ops[0].ramp.colours[1], 0x00102030u);
    EXPECT_EQ(ops[1].source, 6u);
    EXPECT_EQ(ops[1].whiteNoise.range, 200u);
    EXPECT_EQ(ops[1].mix.sourceWeight, 65535u);
    EXPECT_EQ(ops[1].scroll.dx, -5);
    EXPECT_EQ(ops[1].colourise.colourA, 0x00A0B0C0u);
    EXPECT_EQ(ops[1].colourise.amount, 0.25f);
    EXPECT_EQ(ops[2].ramp.current, 1);
    EXPECT_EQ(ops[2].ramp.colours[1], 0x00FF8000u);
    EXPECT_EQ(ops[2].text.placement, 0x0000FF0Fu);
    EXPECT_STREQ(ops[2].text.text, "SIGN #1");
    EXPECT_EQ(ops[2].blur.horizontal, 9u);

    // The interpreter runs each record through its row's operator.
    std::vector<uint32_t> image(TexturePixels, 0);
    runTextureScript(ops.data(), int(ops.size()), 3, image.data(), extended.format);
    EXPECT_EQ(image[0], 0x00A0B0C0u);
    EXPECT_EQ(image[8 * TextureSize + 255], 0x00FF8000u);
    EXPECT_EQ(image[9 * TextureSize + 255], 0x00A0B0C0u);
    runTextureScript(ops.data(), int(ops.size()), 1, image.data(), extended.format);
    EXPECT_EQ(std::count(image.begin(), image.end(), 0x00102030u), TexturePixels);

    // And the decompiler gives back the source; pad, left at its default, stays out.
    std::string text;
    ASSERT_TRUE(decompile(expected, extended.format, &text));
    EXPECT_EQ(text, source);

    // The show's own table knows none of them.
    const Compiled plain = compile("tint target=3 source=6 level=200 span=0 offset=0 shade=000000 gain=1",
                                   textureScriptFormat);
    EXPECT_FALSE(plain.ok);
    ASSERT_FALSE(plain.messages.empty());
    EXPECT_EQ(plain.messages[0], "t.ptx.txt:1: unknown operator 'tint'");
}

// ---- every field at the edges of what it accepts ----

int64_t storedMin(ScriptFieldKind kind) { return kind == ScriptFieldKind::SignedWord ? -0x80000000ll : 0; }
int64_t storedMax(ScriptFieldKind kind)
{
    switch (kind) {
    case ScriptFieldKind::Layer:
    case ScriptFieldKind::Byte: return 0xFF;
    case ScriptFieldKind::Half: return 0xFFFF;
    case ScriptFieldKind::SignedWord: return 0x7FFFFFFF;
    default: return 0xFFFFFFFFll;
    }
}
int storedWidth(ScriptFieldKind kind)
{
    return kind == ScriptFieldKind::Layer || kind == ScriptFieldKind::Byte ? 1 : kind == ScriptFieldKind::Half ? 2 : 4;
}

// One value for one field: for integer kinds the value, for a packed word a
// part's value, for a ramp its stop count, for text its length, for a real its bits.
struct Probe {
    int field;
    int part;   // -1 unless a packed word
    int64_t value;
    bool accepted;
};

// A one-record script of `opcode` with every field at a value it accepts
// (its minimum) except the probed one; `at` is where the probed field starts.
std::vector<uint8_t> scriptWith(const TextureOperatorFormat& row, int opcode, const Probe& probe, size_t* at)
{
    std::vector<uint8_t> bytes = {0x81, 0x01, uint8_t(opcode), 0};
    for (int i = 0; i < row.fieldCount; ++i) {
        const ScriptField& f = row.fields[i];
        const bool probed = i == probe.field;
        if (probed) *at = bytes.size();
        switch (f.kind) {
        case ScriptFieldKind::Ramp: {
            const int64_t count = probed ? probe.value : f.min;
            bytes.push_back(uint8_t(count));
            for (int64_t s = 0; s < count; ++s) {
                put32(bytes, {s == 1 ? 0xFFFFFFu : 0u});
                bytes.insert(bytes.end(), {0x00, uint8_t(s * RampSegment >> 8)});
            }
            break;
        }
        case ScriptFieldKind::RampColour:
        case ScriptFieldKind::Colour: put32(bytes, {probed ? uint32_t(probe.value) : 0x00123456u}); break;
        case ScriptFieldKind::Real: put32(bytes, {probed ? uint32_t(probe.value) : 0x3F800000u}); break;
        case ScriptFieldKind::Text: {
            const int64_t length = probed ? probe.value : 1;
            bytes.push_back(uint8_t(length));
            bytes.insert(bytes.end(), size_t(length), 'a');
            break;
        }
        default: {
            uint64_t word = 0;
            if (f.partCount) {
                for (int p = 0; p < f.partCount; ++p) {
                    const ScriptFieldPart& part = f.parts[p];
                    const int64_t v = probed && p == probe.part ? probe.value : part.min;
                    word |= uint64_t(v - part.bias) << part.shift;
                }
            } else {
                word = uint64_t(probed ? probe.value : f.min);
            }
            for (int b = 0; b < storedWidth(f.kind); ++b) bytes.push_back(uint8_t(word >> (8 * b)));
        }
        }
    }
    return bytes;
}

// The values worth trying for every field of a row: each end of its range,
// and one step past each end wherever the stored width can hold it.
std::vector<Probe> probesOf(const TextureOperatorFormat& row)
{
    std::vector<Probe> probes;
    auto edges = [&](int i, int part, int64_t min, int64_t max, int64_t lowest, int64_t highest) {
        probes.push_back({i, part, min, true});
        probes.push_back({i, part, max, true});
        if (min - 1 >= lowest) probes.push_back({i, part, min - 1, false});
        if (max + 1 <= highest) probes.push_back({i, part, max + 1, false});
    };
    for (int i = 0; i < row.fieldCount; ++i) {
        const ScriptField& f = row.fields[i];
        switch (f.kind) {
        case ScriptFieldKind::Ramp: edges(i, -1, f.min, f.max, 0, 0xFF); break;
        case ScriptFieldKind::Text: edges(i, -1, 0, f.max, 0, 0xFF); break;
        case ScriptFieldKind::RampColour:
        case ScriptFieldKind::Colour: edges(i, -1, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF); break;
        case ScriptFieldKind::Real:
            for (uint32_t bits : {0x3F800000u, 0x80000000u, 0xFF7FFFFFu}) probes.push_back({i, -1, bits, true});
            for (uint32_t bits : {0x7FC00000u, 0x7F800000u, 0xFF800000u}) probes.push_back({i, -1, bits, false});
            break;
        default:
            if (f.partCount == 0) edges(i, -1, f.min, f.max, storedMin(f.kind), storedMax(f.kind));
            for (int p = 0; p < f.partCount; ++p) {
                const ScriptFieldPart& part = f.parts[p];
                edges(i, p, part.min, part.max, part.bias, (int64_t(1) << part.bits) - 1 + part.bias);
            }
        }
    }
    return probes;
}

// The record's text with one key set to `value` (added when the text left it out).
std::string withKey(std::string line, const std::string& key, const std::string& value)
{
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return line + " " + key + "=" + value;
    const size_t start = at + key.size() + 2;
    const size_t end = line[start] == '"' ? line.find('"', start + 1) + 1 : line.find(' ', start);
    return line.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
}

// The probed value as the text form writes it.
std::string textOf(const ScriptField& f, const Probe& probe)
{
    char buffer[16];
    switch (f.kind) {
    case ScriptFieldKind::Ramp: {
        std::string stops = "000000";
        for (int64_t s = 1; s < probe.value; ++s) stops += ",000000";
        return stops;
    }
    case ScriptFieldKind::Text: return "\"" + std::string(size_t(probe.value), 'a') + "\"";
    case ScriptFieldKind::Real:
        std::snprintf(buffer, sizeof buffer, "0x%08x", unsigned(probe.value));
        return buffer;
    default: return std::to_string(probe.value);
    }
}

// Holds the compiler, the show's parser and the decompiler to the same
// answer for every probe of every row of `format`.
void expectAgreementOnEveryField(const TextureScriptFormat& format)
{
    for (int opcode = 0; opcode < 256; ++opcode) {
        const TextureOperatorFormat& row = textureOperatorFormat(format, uint32_t(opcode));
        // A record with every field at its minimum, accepted by all three, in the text form.
        size_t ignored = 0;
        const std::vector<uint8_t> minimal = scriptWith(row, opcode, {-1, -1, 0, true}, &ignored);
        std::string minimalText;
        ASSERT_TRUE(decompile(minimal, format, &minimalText)) << opcode;
        minimalText.pop_back();   // the newline
        const Compiled back = compile(minimalText, format);
        EXPECT_EQ(back.bytes, minimal) << minimalText;

        for (const Probe& probe : probesOf(row)) {
            size_t at = 0;
            const std::vector<uint8_t> bytes = scriptWith(row, opcode, probe, &at);
            const ScriptField& f = row.fields[probe.field];
            const char* key = probe.part >= 0 ? f.parts[probe.part].name : f.name;
            SCOPED_TRACE("opcode " + std::to_string(opcode) + " " + key + " " + std::to_string(probe.value));
            std::vector<TextureOp> ops;
            TextureScriptError error{};
            std::string text;
            const bool parsed = parseTextureScript(bytes.data(), uint32_t(bytes.size()), &ops, &error, format);
            EXPECT_EQ(parsed, probe.accepted) << error.message;
            EXPECT_EQ(decompile(bytes, format, &text), probe.accepted);
            if (probe.accepted) {
                const Compiled again = compile(text, format);
                EXPECT_TRUE(again.ok) << text;
                EXPECT_EQ(again.bytes, bytes) << text;
                continue;
            }
            EXPECT_EQ(error.offset, at) << error.message;   // the refusal points at the field
            const std::string line = withKey(minimalText, key, textOf(f, probe));
            EXPECT_FALSE(compile(line, format).ok) << line;
        }

        // Every record, the fieldless ones too, refuses a target past the last layer.
        std::vector<uint8_t> bytes = minimal;
        bytes[3] = uint8_t(TextureLayerCount);
        std::vector<TextureOp> ops;
        std::string text;
        EXPECT_FALSE(parseTextureScript(bytes.data(), uint32_t(bytes.size()), &ops, nullptr, format)) << opcode;
        EXPECT_FALSE(decompile(bytes, format, &text)) << opcode;
        const std::string line = withKey(minimalText, "target", std::to_string(TextureLayerCount));
        EXPECT_FALSE(compile(line, format).ok) << line;
    }
}

TEST(TextureFormat, CompilerParserAndDecompilerAgreeOnEveryFieldOfTheShowsTable)
{
    expectAgreementOnEveryField(textureScriptFormat);
}

TEST(TextureFormat, CompilerParserAndDecompilerAgreeOnEveryFieldOfAddedRows)
{
    const ExtendedFormat extended;
    expectAgreementOnEveryField(extended.format);
}

}   // namespace
