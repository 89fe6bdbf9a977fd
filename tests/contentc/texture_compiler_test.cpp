// The texture script compiler and decompiler: every class of bad input is
// reported with its line, and text and bytes convert both ways without loss.
#include "contentc/compiled.h"
#include "texgen/texgen.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles one script under the name t.ptx.txt and returns success, messages and bytes together.
// The expected messages below contain that name, so changing it here means changing them all.
Compiled compile(const std::string& source)
{
    return compileQuietly([&](std::vector<uint8_t>* bytes, Diagnostics& diag) {
        return compileTextureSource("t.ptx.txt", source, bytes, diag);
    });
}

// A valid two-stop ramp for records that need one, so that a case fails on the field it is about
// and not on its ramp.
const std::string kRamp = "ramp=000000@0,ffffff@8192";

// A script with one fault. The whole first message is compared, so any change of wording in the
// compiler has to be carried over here.
struct BadSource {
    const char* what;
    std::string source;
    std::string expected;   // the first message, whole, file and line included
};

// Ranges are tested one step past their end, such as 256 for a byte field or 65537 for blur
// passes, so a limit moved by one shows up. The messages quote the value as written, as in
// 0x7f800000, and give the allowed range.
TEST(TextureCompiler, ReportsEachClassOfBadInputWithItsLine)
{
    const std::string header = "# a comment\n\ninvert target=0 source=0\n";   // bad record goes on line 4
    const std::vector<BadSource> cases = {
        {"unknown operator", header + "sparkle target=0", "t.ptx.txt:4: unknown operator 'sparkle'"},
        {"nop of an opcode that has an operator", header + "nop21 target=0", "t.ptx.txt:4: unknown operator 'nop21'"},
        {"unknown field", header + "invert target=0 source=1 colour=ffffff", "t.ptx.txt:4: 'invert' has no field 'colour'"},
        {"missing field", header + "blur target=0 horizontal=3", "t.ptx.txt:4: 'blur' needs the field 'vertical'"},
        {"missing target", header + "invert source=1", "t.ptx.txt:4: 'invert' needs the field 'target'"},
        {"missing ramp", header + "fractalNoise target=0 seed=1", "t.ptx.txt:4: 'fractalNoise' needs the field 'ramp'"},
        {"byte field too big", header + "whiteNoise target=0 " + kRamp + " range=256 seed=1",
         "t.ptx.txt:4: 'range' = 256 is out of range 0..255"},
        {"seed negative", header + "fractalNoise target=0 " + kRamp + " seed=-1",
         "t.ptx.txt:4: 'seed' = -1 is out of range 0..255"},
        {"32-bit field too big", header + "mix target=0 source=1 sourceWeight=4294967296 targetWeight=1",
         "t.ptx.txt:4: 'sourceWeight' = 4294967296 is out of range 0..4294967295"},
        {"signed field too big", header + "scroll target=0 dx=2147483648 dy=0",
         "t.ptx.txt:4: 'dx' = 2147483648 is out of range -2147483648..2147483647"},
        {"16-bit text height too big", header + "text target=0 colour=ffffff height=65536 x=0 y=0 text=\"A\"",
         "t.ptx.txt:4: 'height' = 65536 is out of range 1..65535"},
        {"rectangle wider than a layer", header + "rectangle target=0 colour=ffffff x=0 y=0 width=257 height=1",
         "t.ptx.txt:4: 'width' = 257 is out of range 1..256"},
        {"ramp position too big", header + "fractalNoise target=0 ramp=000000@0,ffffff@65536 seed=1",
         "t.ptx.txt:4: ramp position 65536 is out of range 0..65535"},
        {"exponent past the layer", header + "valueNoise target=0 " + kRamp + " step=9 seed=1",
         "t.ptx.txt:4: 'step' = 9 is out of range 0..8"},
        {"no points for cells", header + "cells target=0 " + kRamp + " points=0 seed=1",
         "t.ptx.txt:4: 'points' = 0 is out of range 1..65536"},
        {"more points than the show takes", header + "cells target=0 " + kRamp + " points=65537 seed=1",
         "t.ptx.txt:4: 'points' = 65537 is out of range 1..65536"},
        {"more blur passes than the show takes", header + "blur target=0 horizontal=0 vertical=65537",
         "t.ptx.txt:4: 'vertical' = 65537 is out of range 0..65536"},
        {"amount not a number", header + "colourise target=0 source=1 colourA=000000 colourB=ffffff amount=nan mode=0",
         "t.ptx.txt:4: 'amount' = nan is not a finite number"},
        {"amount infinite by its bits",
         header + "colourise target=0 source=1 colourA=000000 colourB=ffffff amount=0x7f800000 mode=0",
         "t.ptx.txt:4: 'amount' = 0x7f800000 is not a finite number"},
        {"not a number", header + "twirl target=0 strength=five", "t.ptx.txt:4: 'strength' must be an integer, found 'five'"},
        {"target layer above 7", header + "invert target=8 source=0", "t.ptx.txt:4: layer 8 is above 7"},
        {"source layer above 7", header + "mix target=0 source=9 sourceWeight=50 targetWeight=50",
         "t.ptx.txt:4: layer 9 is above 7"},
        {"source layer above 7 on a record without effect", header + "nop22 target=0 source=8",
         "t.ptx.txt:4: layer 8 is above 7"},
        {"source layer above 7 on nop29", header + "nop29 target=0 source=255 half=1",
         "t.ptx.txt:4: layer 255 is above 7"},
        {"ramp of one stop", header + "fractalNoise target=0 ramp=ffffff@0 seed=1",
         "t.ptx.txt:4: a ramp has 2 to 8 stops, this one 1"},
        {"ramp stop without a number", header + "fractalNoise target=0 ramp=000000@x,ffffff@8192 seed=1",
         "t.ptx.txt:4: ramp stop '000000@x' is not RRGGBB@POSITION"},
        {"ramp of nine good stops",
         header + "fractalNoise target=0 ramp=000000,000000,000000,000000,000000,000000,000000,000000,ffffff seed=1",
         "t.ptx.txt:4: a ramp has 2 to 8 stops, this one 9"},
        {"bad hex colour", header + "rectangle target=0 colour=fffffg x=0 y=0 width=1 height=1",
         "t.ptx.txt:4: 'colour' wants a hex colour RRGGBB, found 'fffffg'"},
        {"text over 130 characters",
         header + "text target=0 colour=ffffff height=10 x=0 y=0 text=\"" + std::string(131, 'a') + "\"",
         "t.ptx.txt:4: text of 131 characters; at most 130"},
        {"unterminated text", header + "text target=0 colour=ffffff height=10 x=0 y=0 text=\"abc",
         "t.ptx.txt:4: unterminated quoted value for 'text'"},
        {"field given twice", header + "invert target=0 target=1 source=0", "t.ptx.txt:4: field 'target' given twice"},
        {"marker after a record", header + "marker value=128", "t.ptx.txt:4: 'marker' must come before the first record"},
        {"more than 255 records", repeated("invert target=0 source=0", 256), "t.ptx.txt:256: more than 255 records"},
        {"no record at all", "# only a comment\n\n", "t.ptx.txt:1: a texture script needs at least one record"},
    };
    for (const BadSource& c : cases) {
        Compiled result = compile(c.source);
        EXPECT_FALSE(result.ok) << c.what;
        // Must stop the test here when there is no message, because the next check reads the first
        // one.
        ASSERT_FALSE(result.messages.empty()) << c.what;
        EXPECT_EQ(result.messages[0], c.expected) << c.what;
        // The output is expected to hold the single byte 0xEE after a failure. Neither an emptied
        // vector nor a partly written script would pass.
        EXPECT_EQ(result.bytes, std::vector<uint8_t>{0xEE}) << c.what << ": a failed compile must write nothing";
    }
}

TEST(TextureCompiler, ReportsEveryBadLineNotOnlyTheFirst)
{
    Compiled result = compile("sparkle target=0\ninvert target=0 source=0\nblur target=9 horizontal=1 vertical=1\n");
    ASSERT_EQ(result.messages.size(), 2u);
    // Searching backwards from position 0 can match at the very start only, so this is a test for
    // the prefix; the rest of the message is left open.
    EXPECT_EQ(result.messages[0].rfind("t.ptx.txt:1: ", 0), 0u);
    EXPECT_EQ(result.messages[1].rfind("t.ptx.txt:3: ", 0), 0u);
}

// Bytes worked out by hand from the stored layout of each opcode.
TEST(TextureCompiler, WritesEachOperatorsStoredLayout)
{
    // A one-record script and the bytes of that record: the opcode, the target layer, then the
    // operator's fields in stored order.
    struct Case {
        const char* source;
        std::vector<uint8_t> record;   // after the marker and count bytes
    };
    // Multi-byte numbers are stored low byte first, so position 8192 = 0x2000 is 0x00, 0x20 and
    // dx=-32 is 0xE0, 0xFF, 0xFF, 0xFF. Colours take four bytes from blue to red and then a zero:
    // 6d7a96 becomes 0x96, 0x7A, 0x6D, 0x00. Rectangle sizes are stored less one, which lets 256
    // fit a byte as 0xFF. Text has a length byte and is stored without its escapes, so A\"B counts
    // three characters.
    const std::vector<Case> cases = {
        {"valueNoise target=0 ramp=808080@0,ffffff@8192 step=1 seed=3",
         {0x04, 0x00, 0x02, 0x80, 0x80, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x20, 0x01, 0x00, 0x00,
          0x00, 0x03}},
        {"whiteNoise target=1 ramp=000000,ffffff range=128 seed=3",   // positions default to index x 8192
         {0x07, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x00, 0x20, 0x80, 0x03}},
        {"text target=4 colour=ffffff height=50 x=245 y=186 text=\"A\\\"B\"",
         {0x06, 0x04, 0xFF, 0xFF, 0xFF, 0x00, 0x32, 0x00, 0xF5, 0xBA, 0x03, 'A', '"', 'B'}},
        {"rectangle target=1 colour=ffffff x=3 y=3 width=251 height=251 spare=1",
         {0x08, 0x01, 0xFF, 0xFF, 0xFF, 0x00, 0x03, 0x03, 0xFA, 0xFA, 0x01}},
        {"rectangle target=0 colour=000000 x=128 y=128 width=3 height=256",   // spare left out: 0
         {0x08, 0x00, 0, 0, 0, 0, 0x80, 0x80, 0xFF, 0x02, 0x00}},
        {"colourise target=2 source=3 colourA=000000 colourB=6d7a96 amount=1.0 mode=0",
         {0x11, 0x02, 0x03, 0, 0, 0, 0, 0x96, 0x7A, 0x6D, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00}},
        {"waveDistort target=0 source=1 xWaves=2 yWaves=3",
         {0x14, 0x00, 0x01, 0x00, 0x02, 0, 0, 0, 0x03, 0, 0, 0}},
        {"scroll target=0 dx=-32 dy=1", {0x18, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0}},
        {"nop22 target=1", {0x16, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"nop29 target=0 source=6 half=0x1234", {0x1D, 0x00, 0x06, 0x34, 0x12}},
        {"nop5 target=0", {0x05, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x00, 0x20, 0, 0, 0, 0}},
        {"nop200 target=7", {0xC8, 0x07}},
    };
    for (const Case& c : cases) {
        Compiled result = compile(c.source);
        ASSERT_TRUE(result.ok) << c.source << ": " << (result.messages.empty() ? "" : result.messages[0]);
        // A script without a marker line gets 0x81 as its first byte; the second is the record
        // count. The cases list just the record, so both are put in front here.
        std::vector<uint8_t> expected = {0x81, 0x01};
        expected.insert(expected.end(), c.record.begin(), c.record.end());
        EXPECT_EQ(result.bytes, expected) << c.source;
    }
}

// One record of every opcode 0..31, a nop from the top of the range, and
// values at the edges of their fields.
const char* const kEveryOpcode = R"(marker value=0x80
cells target=0 ramp=000000@0,000000@4061,ffffff@14267,000000@24576 points=65536 seed=255
radialGradient target=1 ramp=010203@0,a0b0c0@8192,ffffff@16384 radius=4294967295
fractalNoise target=2 ramp=000000@0,123456@5473,abcdef@23128,fedcba@19244,00ff00@32768,ff00ff@40960 seed=0
sinePlasma target=3 ramp=000000@0,ffffff@8192 xExponent=0 yExponent=8
valueNoise target=4 ramp=ff000000@0,00ffffff@65535 step=4 seed=7
nop5 target=5 ramp=000000@0,ffffff@8192,ff0000@100 word=77
text target=6 colour=ffffff height=1 x=255 y=0 text="say \"hi\" \\ # not a comment"
whiteNoise target=7 ramp=000000@0,808080@10726,ffffff@16384,ffffff@24576 range=0 seed=3
rectangle target=0 colour=00123456 x=250 y=0 width=256 height=1 spare=255
nop9 target=1
nop10 target=1
nop11 target=1
nop12 target=1
nop13 target=1
nop14 target=1
nop15 target=1
modulate target=1 source=2 shift=24
colourise target=2 source=3 colourA=000000 colourB=ffffff amount=0.333333343 mode=1
emboss target=3 source=4 direction=1
invert target=4 source=4
waveDistort target=5 source=6 spare=9 xWaves=1 yWaves=4294967295
blur target=6 horizontal=100 vertical=65536
nop22 target=7 source=7 byte=255 firstWord=4294967295 secondWord=1
mix target=0 source=7 sourceWeight=98 targetWeight=2
scroll target=1 dx=-2147483648 dy=2147483647
twirl target=2 strength=-5
pixelate target=3 widthExponent=8 heightExponent=0
nop27 target=4
nop28 target=5 firstWord=1 secondWord=2
nop29 target=6 source=1 half=65535
combine target=7 source=0 mode=4
nop31 target=0
nop255 target=4
)";

// Goes from text to bytes, back to text and to bytes again. The two byte forms are compared,
// because the texts may differ in spelling: defaults get written out and number forms may change.
TEST(TextureDecompiler, RoundTripsEveryOpcode)
{
    Compiled first = compile(kEveryOpcode);
    ASSERT_TRUE(first.ok) << (first.messages.empty() ? "" : first.messages[0]);
    // The marker line at the top replaces the default 0x81 with 0x80.
    EXPECT_EQ(first.bytes[0], 0x80);
    // Opcodes 0 to 31 give 32 records and nop255 the last one. A record added to the script above
    // must be counted here too.
    EXPECT_EQ(first.bytes[1], 33);
    std::string text, error;
    size_t used = 0;
    ASSERT_TRUE(decompileTextureScript(first.bytes.data(), first.bytes.size(), &text, &error, &used)) << error;
    EXPECT_EQ(used, first.bytes.size());
    Compiled second = compile(text);
    ASSERT_TRUE(second.ok) << text;
    EXPECT_EQ(second.bytes, first.bytes);
    // Whatever the compiler accepts, the show accepts too.
    TextureScriptError refused{};
    // Runs the compiled bytes through the checker in texgen. If a range is widened in the compiler
    // but not in that checker, the extreme values in the script above fail here.
    EXPECT_TRUE(checkTextureScript(first.bytes.data(), uint32_t(first.bytes.size()), &refused)) << refused.message;
    // The decompiled form of the rectangle and text records, field for field.
    EXPECT_NE(text.find("\nrectangle target=0 colour=123456 x=250 y=0 width=256 height=1 spare=255\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("text=\"say \\\"hi\\\" \\\\ # not a comment\""), std::string::npos) << text;
}

// The amount is a 32-bit float and must survive as text with every bit in place. Rounding to a few
// decimals would still look right but change the stored bytes.
TEST(TextureDecompiler, KeepsTheExactBitsOfAnyAmount)
{
    for (uint32_t bits : {0x3F800000u, 0x80000000u, 0x00000001u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x3EAAAAABu}) {
        // One colourise record up to its amount: marker, count, opcode 0x11, target, source and
        // two colours of four bytes. The loop adds the amount low byte first, and the mode byte
        // ends the record.
        std::vector<uint8_t> blob = {0x81, 0x01, 0x11, 0x00, 0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
        for (int i = 0; i < 4; ++i) blob.push_back(uint8_t(bits >> (8 * i)));
        blob.push_back(0);
        std::string text, error;
        ASSERT_TRUE(decompileTextureScript(blob.data(), blob.size(), &text, &error)) << error;
        Compiled back = compile(text);
        ASSERT_TRUE(back.ok) << text;
        EXPECT_EQ(back.bytes, blob) << text;
    }
}

TEST(TextureDecompiler, RefusesWhatTheCompilerWouldRefuse)
{
    // Two records whose size depends on their content, one through the text length and the other
    // through the number of ramp stops, so cuts fall inside both kinds of variable part.
    Compiled good = compile("text target=1 colour=ffffff height=20 x=1 y=2 text=\"HELLO\"\n"
                            "fractalNoise target=2 ramp=000000@0,ffffff@8192 seed=4\n");
    ASSERT_TRUE(good.ok);
    std::string text, error;
    // Every cut inside the records leaves an incomplete script.
    for (size_t size = 0; size < good.bytes.size(); ++size)
        EXPECT_FALSE(decompileTextureScript(good.bytes.data(), size, &text, &error)) << "cut at " << size;
    // Trailing bytes are not part of the script.
    std::vector<uint8_t> padded = good.bytes;
    // The record count ends the script, not the buffer size. Zeros could be read as another
    // record, since 0 is a valid opcode, so a reader that went on past the count would be caught
    // by the size check below.
    padded.insert(padded.end(), {0, 0, 0, 0, 0, 0, 0});
    size_t used = 0;
    ASSERT_TRUE(decompileTextureScript(padded.data(), padded.size(), &text, &error, &used)) << error;
    EXPECT_EQ(used, good.bytes.size());

    // A stored script with one fault. Bytes have no lines, so the message names the record,
    // counted from 1, and is compared whole.
    struct Bad {
        std::vector<uint8_t> blob;
        const char* message;
    };
    // The values are placed by hand in the stored layout. In the blur case, opcode 0x15, the last
    // four bytes 0x01, 0x00, 0x01, 0x00 are 65537, one more than allowed; in the colourise case
    // 0x00, 0x00, 0xC0, 0x7F is a NaN. The script with count 2 holds one complete record, so it is
    // the absence of the second that gets reported.
    const std::vector<Bad> cases = {
        {{0x81, 0x00}, "a texture script needs at least one record"},
        {{0x81, 0x01, 0x13, 0x08, 0x00}, "record 1: layer 8 is above 7"},
        {{0x81, 0x01, 0x13, 0x00, 0x09}, "record 1: layer 9 is above 7"},
        {{0x81, 0x01, 0x02, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x01}, "record 1: a ramp of 1 stops"},
        {{0x81, 0x02, 0x13, 0x00, 0x00}, "record 2: missing; the script ends after 1 of 2"},
        {{0x81, 0x01, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0, 0x0A, 0, 0, 0, 0x02, 'A', '\n'},
         "record 1: text holds a control character"},
        {{0x81, 0x01, 0x04, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0x20, 0x09, 0, 0, 0, 0x01},
         "record 1: 'step' = 9 is out of range 0..8"},
        {{0x81, 0x01, 0x16, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "record 1: layer 8 is above 7"},
        {{0x81, 0x01, 0x15, 0x00, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00}, "record 1: 'vertical' = 65537 is out of range 0..65536"},
        {{0x81, 0x01, 0x11, 0x00, 0x01, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0x00, 0x00, 0xC0, 0x7F, 0x00},
         "record 1: 'amount' is not a finite number"},
    };
    for (const Bad& c : cases) {
        EXPECT_FALSE(decompileTextureScript(c.blob.data(), c.blob.size(), &text, &error)) << c.message;
        EXPECT_EQ(error, c.message);
    }
}

// The limits are 32 rows and names of 31 bytes. Each is tested one past the end for the error and
// exactly at the end for success.
TEST(DirectoryManifest, ReportsTooManyRowsLongNamesAndDuplicates)
{
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    };
    std::string rows32;
    // Gives t0.ptx to t31.ptx, exactly the number allowed. It serves twice: with one more row as a
    // failing case, and unchanged as the full manifest that must load.
    for (int i = 0; i < 32; ++i) rows32 += "t" + std::to_string(i) + ".ptx\n";
    const std::vector<Case> cases = {
        {"33 rows", rows32 + "extra.ptx\n", "d.txt:33: more than 32 rows"},
        {"32-byte name", "ok.ptx\n" + std::string(32, 'n') + "\n",
         "d.txt:2: name '" + std::string(32, 'n') + "' is 32 bytes; at most 31"},
        {"duplicate", "# rows\na.ptx\nb.ptx\na.ptx\n", "d.txt:4: duplicate name 'a.ptx' (first on line 2)"},
        {"two words", "a.ptx b.ptx\n", "d.txt:1: 'a.ptx b.ptx' is not a name (one word of printable ASCII, no '/')"},
        {"path", "../secret\n", "d.txt:1: '../secret' is not a name (one word of printable ASCII, no '/')"},
    };
    for (const Case& c : cases) {
        Diagnostics diag;
        diag.echo = false;
        std::vector<ManifestRow> rows;
        EXPECT_FALSE(readDirectoryManifest("d.txt", c.text, &rows, diag)) << c.what;
        ASSERT_FALSE(diag.messages.empty()) << c.what;
        EXPECT_EQ(diag.messages[0], c.expected) << c.what;
    }
    Diagnostics diag;
    std::vector<ManifestRow> rows;
    ASSERT_TRUE(readDirectoryManifest("d.txt", rows32, &rows, diag));
    ASSERT_EQ(rows.size(), 32u);
    EXPECT_EQ(rows[31].name, "t31.ptx");
    EXPECT_EQ(rows[31].line, 32);
    const std::string longest(31, 'n');
    // Reads into the same vector that still holds 32 rows. The new name must be at index 0, so the
    // reader has to replace old contents and not append to them.
    ASSERT_TRUE(readDirectoryManifest("d.txt", longest + "\n", &rows, diag));
    EXPECT_EQ(rows[0].name, longest);
}

}   // namespace
