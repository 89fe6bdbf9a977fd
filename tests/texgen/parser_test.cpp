/*
 * Builds texture scripts byte by byte and checks how they are read, refused and run. The helpers
 * stack up in layers: a field body becomes a record, records become a script with marker and
 * count, and the script goes either to the parser, for a look at the decoded fields, or through
 * the whole generator, for a look at the pixels. The parser tests cover field widths, field order,
 * limits and truncation at each length. The interpreter tests compare a script's image with one
 * made by calling the operators directly or by running a second script, so both sides must use the
 * same colours, seeds and arguments.
 */
#include "tests/texgen/test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {
// What each opcode stores after its opcode and target, one letter a field:
// R ramp block (two stops here), C colour block, 4 a 32-bit value, 2 a 16-bit
// value, 1 a byte, F a float, T a length byte and that many characters.
const char* storedFields(int opcode)
{
    // Opcodes without a case store nothing beyond opcode and target, yet they still count as valid
    // records. A new field in the format needs its letter here in stored order, or the record that
    // follows in the opcode test is read from the wrong byte.
    switch (opcode) {
    case 0: return "R41";
    case 1: return "R4";
    case 2: return "R1";
    case 3: return "R44";
    case 4: return "R41";
    case 5: return "R4";
    case 6: return "C4T";
    case 7: return "R11";
    case 8: return "C41";
    case 16: return "11";
    case 17: return "144F1";
    case 18: return "14";
    case 19: return "1";
    case 20: return "1144";
    case 21: return "44";
    case 22: return "1144";
    case 23: return "144";
    case 24: return "44";
    case 25: return "4";
    case 26: return "44";
    case 28: return "44";
    case 29: return "12";
    case 30: return "14";
    default: return "";
    }
}

// A body that every operator accepts: each value 1, ramps black to white, text "abc".
std::vector<uint8_t> bodyFor(int opcode)
{
    // Multi-byte values are little-endian, so the 16-bit 1 is the bytes 1, 0. The value 1 suits
    // each kind of field at once: a layer number within 0 to 7, a nonzero point count, radius and
    // text height, an exponent below 8 and a direction of 0 or 1.
    std::vector<uint8_t> body;
    for (const char* f = storedFields(opcode); *f; ++f) {
        switch (*f) {
        case 'R': putRamp(body, 0x000000, 0xFFFFFF); break;
        case 'C': put32(body, {0x00FFFFFF}); break;
        case '4': put32(body, {1}); break;
        case '2': body.insert(body.end(), {1, 0}); break;
        case '1': body.push_back(1); break;
        case 'F': put32(body, {0x3F800000}); break;   // 1.0f
        case 'T': body.insert(body.end(), {3, 'a', 'b', 'c'}); break;
        }
    }
    return body;
}

// Puts the marker 0x81 and a one-byte record count in front of the records, so the first opcode is
// at offset 2. The count is taken from the list, which keeps it in step with the records; a wrong
// count has to be written out by hand.
std::vector<uint8_t> script(std::initializer_list<std::vector<uint8_t>> records)
{
    std::vector<uint8_t> bytes = {0x81, uint8_t(records.size())};
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return bytes;
}

// Both numbers are cut to one byte, which is all the format gives them. Nothing checks that the
// body suits the opcode.
std::vector<uint8_t> record(int opcode, int target, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> bytes = {uint8_t(opcode), uint8_t(target)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a function
// that returns a value. After a refusal the test therefore carries on with whatever the parser
// left in the list.
std::vector<TextureOp> parsed(const std::vector<uint8_t>& bytes)
{
    std::vector<TextureOp> ops;
    TextureScriptError error{};
    EXPECT_TRUE(parseTextureScript(bytes.data(), uint32_t(bytes.size()), &ops, &error))
        << "byte " << error.offset << ": " << error.message;
    return ops;
}
}

// Runs all 256 opcode values, so those without an operator are held to their field widths too.
TEST(ScriptParser, EveryOpcodeConsumesExactlyItsStoredFields)
{
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE(opcode);
        const std::vector<uint8_t> body = bodyFor(opcode);
        // An invert record after it lands on its own bytes only if the first
        // record took exactly its fields.
        const std::vector<TextureOp> ops = parsed(script({record(opcode, 3, body), {19, 1, 6}}));
        // Fatal, because the lines below index both records and would read past the vector if the
        // parser had returned fewer.
        ASSERT_EQ(ops.size(), 2u);
        EXPECT_EQ(ops[0].opcode, uint32_t(opcode));
        EXPECT_EQ(ops[0].target, 3u);
        EXPECT_EQ(ops[1].opcode, 19u);
        EXPECT_EQ(ops[1].target, 1u);
        EXPECT_EQ(ops[1].source, 6u);
        // A record without fields has nothing to shorten: dropping its last byte would remove the
        // target instead and give a different message.
        if (!body.empty()) {
            // One byte short, and nothing follows: refused, never read past the end.
            std::vector<uint8_t> cut = script({record(opcode, 3, body)});
            // The count still says one record, so the missing byte falls in that record's last
            // field. For opcode 19 the script is 81 01 13 03 and the source byte is what is
            // missing.
            cut.pop_back();
            TextureScriptError error{};
            EXPECT_FALSE(checkTextureScript(cut.data(), uint32_t(cut.size()), &error));
            // The offset may equal the size: in the opcode 19 example the missing source would
            // start at byte 4 of a 4-byte script.
            EXPECT_LE(error.offset, cut.size());
            EXPECT_NE(std::strstr(error.message, "ends in its"), nullptr) << error.message;
        }
    }
}

TEST(ScriptParser, FieldsLandWhereTheFormatPutsThem)
{
    // Each stop is a 32-bit colour followed by a 16-bit position, low byte first, so 0x00, 0x10 is
    // position 0x1000. Three stops with different values show a swapped colour and position or a
    // wrong stride.
    std::vector<uint8_t> noise = {0x07, 0x05, 0x03};   // whiteNoise into 5, three stops
    put32(noise, {0x00112233});
    noise.insert(noise.end(), {0x00, 0x00});
    put32(noise, {0x00445566});
    noise.insert(noise.end(), {0x00, 0x10});
    put32(noise, {0x00778899});
    noise.insert(noise.end(), {0x00, 0x40});
    noise.insert(noise.end(), {0x80, 0x2A});   // range as one byte, seed
    std::vector<uint8_t> colourise = {0x11, 0x02, 0x04};
    // The third word is the bit pattern of the float 0.5, which must be reinterpreted and not
    // converted from an integer.
    put32(colourise, {0x00010203, 0x00A0B0C0, 0x3F000000});
    colourise.push_back(0x07);
    std::vector<uint8_t> scrollBy = {0x18, 0x06};
    // 0xFFFFFFE0 is -32 in two's complement; the positive second value shows that the sign belongs
    // to each offset separately.
    put32(scrollBy, {0xFFFFFFE0, 0x00000010});
    // After opcode and target come the colour 0x00302010, the placement word 0xBAF50032, the
    // length 4 and the characters.
    const std::vector<uint8_t> text = {0x06, 0x04, 0x10, 0x20, 0x30, 0x00, 0x32, 0x00, 0xF5, 0xBA,
                                       0x04, 'P', 'A', 'R', 'K'};
    const std::vector<uint8_t> none29 = {0x1D, 0x01, 0x02, 0x34, 0x12};

    const std::vector<TextureOp> ops = parsed(script({noise, colourise, scrollBy, text, none29}));
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].ramp.count, 3);
    // The current stop is the last one read, count - 1, so three stored stops leave it at 2.
    EXPECT_EQ(ops[0].ramp.current, 2);
    EXPECT_EQ(ops[0].ramp.colours[1], 0x00445566u);
    EXPECT_EQ(ops[0].ramp.positions[1], 0x1000);
    EXPECT_EQ(ops[0].ramp.positions[2], 0x4000);
    EXPECT_EQ(ops[0].ramp.positions[3], 3 * 8192);   // stops not stored keep their defaults
    EXPECT_EQ(ops[0].ramp.colours[3], 0u);
    EXPECT_EQ(ops[0].whiteNoise.range, 0x80u);
    EXPECT_EQ(ops[0].whiteNoise.seed, 0x2Au);

    EXPECT_EQ(ops[1].source, 4u);
    EXPECT_EQ(ops[1].colourise.colourA, 0x00010203u);
    EXPECT_EQ(ops[1].colourise.colourB, 0x00A0B0C0u);
    EXPECT_EQ(ops[1].colourise.amount, 0.5f);
    EXPECT_EQ(ops[1].colourise.mode, 7u);

    EXPECT_EQ(ops[2].scroll.dx, -32);
    EXPECT_EQ(ops[2].scroll.dy, 16);

    EXPECT_EQ(ops[3].ramp.count, 2);   // the colour block is stop 1 of the default ramp
    EXPECT_EQ(ops[3].ramp.current, 1);
    EXPECT_EQ(ops[3].ramp.colours[0], 0u);
    EXPECT_EQ(ops[3].ramp.colours[1], 0x00302010u);
    EXPECT_EQ(ops[3].text.placement, 0xBAF50032u);
    EXPECT_STREQ(ops[3].text.text, "PARK");   // stored without a NUL, one appended

    // A record without an operator is read and checked, and keeps nothing.
    EXPECT_EQ(ops[4].opcode, 29u);
    EXPECT_EQ(ops[4].target, 1u);
    // The stored source byte is 2, so a zero here proves that the field was consumed without being
    // kept.
    EXPECT_EQ(ops[4].source, 0u);
}

TEST(ScriptParser, RefusesWhatTheOperatorsCannotRun)
{
    // The head is taken by value, so each call extends its own copy. Words are written before the
    // tail bytes, which matches records whose 32-bit fields come before their last bytes.
    auto with = [](std::vector<uint8_t> head, std::initializer_list<uint32_t> words, std::vector<uint8_t> tail = {}) {
        put32(head, words);
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    std::vector<uint8_t> ramp;
    putRamp(ramp, 0, 0xFFFFFF);
    // Marker, count, opcode and target take 4 bytes and the two-stop ramp 13, one for its count
    // and 6 a stop. The first word after the ramp is thus at offset 17 and the second at 21, the
    // offsets expected for the point count and yExponent below.
    auto withRamp = [&](int opcode, std::initializer_list<uint32_t> words, std::vector<uint8_t> tail = {}) {
        std::vector<uint8_t> head = {0x81, 0x01, uint8_t(opcode), 0x00};
        head.insert(head.end(), ramp.begin(), ramp.end());
        return with(head, words, tail);
    };
    const uint32_t nan = 0x7FC00000, infinity = 0x7F800000;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        // For a value out of range this is where its field starts, not where reading stopped. The
        // colourise amount is at 13: 5 bytes up to the source, then two 4-byte colours.
        uint32_t offset;
        // A fragment of the message, searched for with strstr, so the wording around it may
        // change.
        const char* reason;
    } cases[] = {
        {"empty", {}, 0, "before its record count"},
        {"marker only", {0x81}, 1, "before its record count"},
        {"no records", {0x81, 0x00}, 1, "no records"},
        {"fewer records than counted", {0x81, 0x02, 0x13, 0x00, 0x00}, 5, "record 2 of 2, the script ends before its opcode"},
        {"no target", {0x81, 0x01, 0x13}, 3, "ends in its target"},
        {"target 8", {0x81, 0x01, 0x13, 0x08, 0x00}, 3, "target layer 8 is not one of 0 to 7"},
        {"source 200", {0x81, 0x01, 0x13, 0x00, 0xC8}, 4, "source layer 200"},
        {"source of a none record", {0x81, 0x01, 0x1D, 0x00, 0x09, 0x00, 0x00}, 4, "source layer 9"},
        {"ramp of one stop", {0x81, 0x01, 0x02, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x03}, 4, "ramp of 1 stops"},
        {"ramp of nine stops", {0x81, 0x01, 0x05, 0x00, 0x09}, 4, "ramp of 9 stops"},
        {"ramp cut short", {0x81, 0x01, 0x02, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0xFF}, 11, "ends in its ramp colours"},
        {"cells without points", withRamp(0, {0}, {3}), 17, "points 0 is outside 1 to 65536"},
        {"cells with too many points", withRamp(0, {65537}, {3}), 17, "points 65537 is outside 1 to 65536"},
        {"radius 0 is outside 1 to 4294967295", withRamp(1, {0}), 17, "radius 0 is outside 1 to 4294967295"},
        {"plasma exponent 9", withRamp(3, {8, 9}), 21, "yExponent 9 is outside 0 to 8"},
        {"value noise step 9", withRamp(4, {9}, {1}), 17, "step 9 is outside 0 to 8"},
        {"pixelate 9", with({0x81, 0x01, 0x1A, 0x00}, {9, 0}), 4, "widthExponent 9 is outside 0 to 8"},
        {"text of 131 characters", with({0x81, 0x01, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0x00}, {0x32}, {131}), 12,
         "131 characters"},
        {"text cut short", with({0x81, 0x01, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0x00}, {0x32}, {5, 'a', 'b', 'c'}), 13,
         "ends in its text"},
        {"text height 0", with({0x81, 0x01, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0x00}, {0xBAF50000}, {1, 'a'}), 8,
         "height 0 is outside 1 to 65535"},
        {"emboss direction 2", with({0x81, 0x01, 0x12, 0x00, 0x01}, {2}), 5, "direction 2 is outside 0 to 1"},
        {"blur passes", with({0x81, 0x01, 0x15, 0x00}, {1, 65537}), 8, "vertical 65537 is outside 0 to 65536"},
        {"colourise amount NaN", with({0x81, 0x01, 0x11, 0x00, 0x01}, {0, 0xFFFFFF, nan}, {0}), 13, "finite"},
        {"colourise amount infinite", with({0x81, 0x01, 0x11, 0x00, 0x01}, {0, 0xFFFFFF, infinity}, {0}), 13,
         "finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextureScriptError error{};
        // Filled with a pattern so that any write to the output shows. A script must be checked as
        // a whole before the first pixel is stored, so a refusal leaves the caller's image as it
        // was.
        std::vector<uint32_t> image(TexturePixels, 0xDEADBEEF);
        EXPECT_FALSE(generateTextureChecked(c.bytes.data(), uint32_t(c.bytes.size()), image.data(), &error));
        EXPECT_EQ(error.offset, c.offset);
        EXPECT_NE(std::strstr(error.message, c.reason), nullptr) << error.message;
        EXPECT_EQ(std::count(image.begin(), image.end(), 0xDEADBEEFu), TexturePixels);   // untouched
    }
}

// The other side of the refusal table: 130 characters pass where 131 fail, height 1 where 0 fails,
// and layer 7 where 8 fails.
TEST(ScriptParser, LimitsThemselvesAreAccepted)
{
    std::vector<uint8_t> head = {0x81, 0x01, 0x06, 0x00, 0xFF, 0xFF, 0xFF, 0x00};
    put32(head, {0x00000001});
    head.push_back(130);
    head.insert(head.end(), 130, 'x');
    EXPECT_EQ(std::strlen(parsed(head)[0].text.text), 130u);
    std::vector<uint8_t> blurs = {0x81, 0x01, 0x15, 0x07};
    // Zero is allowed for one direction of the blur, unlike the point count, radius and text
    // height, which start at 1.
    put32(blurs, {MaxBlurPasses, 0});
    EXPECT_EQ(parsed(blurs)[0].blur.horizontal, MaxBlurPasses);
    EXPECT_EQ(parsed({0x81, 0x01, 0x13, 0x07, 0x07})[0].target, 7u);
}

TEST(ScriptParser, EveryPrefixOfAWholeScriptIsRefused)
{
    // Each prefix in a buffer of exactly its size, so a read past the end is
    // caught by the sanitizers as well as by the parser.
    for (const std::vector<uint8_t>* whole : {&parkScript, &plasmaScript}) {
        // The plasma fixture ends with two bytes that belong to no record, so it is already
        // complete without them, and a prefix that lacks just those would be accepted.
        const size_t needed = whole == &plasmaScript ? whole->size() - 2 : whole->size();
        for (size_t n = 0; n < needed; ++n) {
            const std::vector<uint8_t> prefix(whole->begin(), whole->begin() + long(n));
            TextureScriptError error{};
            ASSERT_FALSE(checkTextureScript(prefix.data(), uint32_t(n), &error)) << n;
            ASSERT_LE(error.offset, n);
        }
        // The full length must pass, or the loop above would prove nothing. This also covers a
        // caller that passes no error structure.
        EXPECT_TRUE(checkTextureScript(whole->data(), uint32_t(needed), nullptr));
    }
}

TEST(Interpreter, TheLastRecordsTargetIsTheImage)
{
    std::vector<uint8_t> paintFour = {0x08, 0x04, 0x30, 0x20, 0x10, 0x00};   // rectangle into 4, all of it
    put32(paintFour, {0xFFFF0000});
    paintFour.push_back(0);
    std::vector<uint8_t> noiseZero = {0x07, 0x00};
    putRamp(noiseZero, 0x000000, 0xFFFFFF);
    noiseZero.insert(noiseZero.end(), {0x80, 0x03});

    // The same two records are run in both orders. They write different layers, so the order
    // changes nothing but which layer is returned.
    const std::vector<uint32_t> four = imageOf(script({noiseZero, paintFour}));
    EXPECT_EQ(std::count(four.begin(), four.end(), 0x00102030u), TexturePixels);
    std::vector<uint32_t> noise(TexturePixels, 0);
    // The range byte 0x80 is 128 and the seed 3; the default ramp stands for the black to white
    // ramp stored in the record.
    whiteNoise(noise.data(), 128, 3, defaultRamp());
    EXPECT_EQ(imageOf(script({paintFour, noiseZero})), noise);
    // A record without an operator still names the output layer: layer 6 was never written.
    const std::vector<uint32_t> six = imageOf(script({paintFour, {0x09, 0x06}}));
    EXPECT_EQ(std::count(six.begin(), six.end(), 0u), TexturePixels);
}

// The ignored record names layer 2 as source and target, the layer the noise is in, so any effect
// would reach the image. It is tried between two operators and as the last record.
TEST(Interpreter, Opcode22IsReadAndChangesNothing)
{
    std::vector<uint8_t> noise = {0x07, 0x02};
    putRamp(noise, 0x000000, 0xFFFFFF);
    noise.insert(noise.end(), {0x80, 0x03});
    std::vector<uint8_t> ignored = {0x16, 0x02, 0x02, 0x10};
    put32(ignored, {5, 7});
    const std::vector<uint8_t> invertTwo = {0x13, 0x02, 0x02};
    EXPECT_EQ(imageOf(script({noise, ignored, invertTwo})), imageOf(script({noise, invertTwo})));
    EXPECT_EQ(imageOf(script({noise, ignored})), imageOf(script({noise})));
}

namespace {
// A two-stop ramp as the parser reads it from a ramp or colour block.
ColourRamp parsedRamp(uint32_t from, uint32_t to)
{
    // Starts from the default ramp so that the unused stops match what the parser leaves there.
    // The current stop has to be 1, since operators that draw in a single colour may take it from
    // there.
    ColourRamp ramp = defaultRamp();
    ramp.colours[0] = from;
    ramp.colours[1] = to;
    ramp.current = 1;
    return ramp;
}
ColourRamp grey() { return parsedRamp(0x203040, 0xF0E0D0); }
// Matches a colour block, which stores one colour for stop 1 and leaves stop 0 at the default
// black.
ColourRamp orange() { return parsedRamp(0, 0xFF8000); }
}

TEST(Interpreter, EachOperatorGetsItsFieldsInTheirPlaces)
{
    // Layer 1 holds noise for the filters to read and layer 0 grain for them
    // to change; each case's record then works on layer 0 with values that
    // differ, so a call given its fields in another order shows.
    std::vector<uint8_t> fill = {0x02, 0x01};
    // Fill and grain must match the direct calls in the loop below, in ramp, range and seed: 3 for
    // layer 1, and range 0x80 with seed 7 for layer 0.
    putRamp(fill, 0x000000, 0xFFFFFF);
    fill.push_back(3);
    std::vector<uint8_t> grain = {0x07, 0x00};
    putRamp(grain, 0x102030, 0xC0B0A0);
    grain.insert(grain.end(), {0x80, 0x07});

    auto body = [](std::vector<uint8_t> head, std::initializer_list<uint32_t> words = {},
                   std::initializer_list<uint8_t> tail = {}) {
        put32(head, words);
        head.insert(head.end(), tail);
        return head;
    };
    std::vector<uint8_t> greyRamp;
    // These two colours must stay equal to those in grey(), or the cases with a ramp fail for a
    // reason unrelated to field order.
    putRamp(greyRamp, 0x203040, 0xF0E0D0);
    using Apply = void (*)(uint32_t* target, const uint32_t* source);
    const struct {
        uint32_t opcode;
        std::vector<uint8_t> body;   // after opcode and target 0
        // A plain function pointer, so the lambdas cannot capture and must repeat their arguments
        // as literals. Operators that work on the target alone ignore the source.
        Apply apply;
    } cases[] = {
        {OpCells, body(greyRamp, {5}, {9}), [](uint32_t* t, const uint32_t*) { cells(t, 5, 9, grey()); }},
        {OpRadialGradient, body(greyRamp, {70}), [](uint32_t* t, const uint32_t*) { radialGradient(t, 70, grey()); }},
        {OpFractalNoise, body(greyRamp, {}, {11}), [](uint32_t* t, const uint32_t*) { fractalNoise(t, 11, grey()); }},
        {OpSinePlasma, body(greyRamp, {2, 5}), [](uint32_t* t, const uint32_t*) { sinePlasma(t, 2, 5, grey()); }},
        {OpValueNoise, body(greyRamp, {2}, {4}), [](uint32_t* t, const uint32_t*) { valueNoise(t, 2, 4, grey()); }},
        {OpText, body({}, {0xFF8000, 0x30201018}, {2, 'A', 'B'}),
         [](uint32_t* t, const uint32_t*) { text(t, 0x30201018, "AB", orange()); }},
        {OpWhiteNoise, body(greyRamp, {}, {77, 5}), [](uint32_t* t, const uint32_t*) { whiteNoise(t, 77, 5, grey()); }},
        {OpRectangle, body({}, {0xFF8000, 0x20403010}, {1}),
         [](uint32_t* t, const uint32_t*) { rectangle(t, 0x20403010, orange()); }},
        {OpModulate, body({1, 8}), [](uint32_t* t, const uint32_t* s) { modulate(t, s, 8); }},
        {OpColourise, body({1}, {0x102030, 0xA0B0C0, 0x3F000000}, {1}),
         [](uint32_t* t, const uint32_t* s) { colourise(t, s, 0x102030, 0xA0B0C0, 0.5f, 1); }},
        {OpEmboss, body({1}, {1}), [](uint32_t* t, const uint32_t* s) { emboss(t, s, 1); }},
        {OpInvert, body({1}), [](uint32_t* t, const uint32_t* s) { invert(t, s); }},
        {OpWaveDistort, body({1, 0}, {2, 3}), [](uint32_t* t, const uint32_t* s) { waveDistort(t, s, 2, 3); }},
        {OpBlur, body({}, {3, 1}), [](uint32_t* t, const uint32_t*) { blur(t, 3, 1); }},
        {OpMix, body({1}, {30, 60}), [](uint32_t* t, const uint32_t* s) { mix(t, s, 30, 60); }},
        {OpScroll, body({}, {uint32_t(-7), 19}), [](uint32_t* t, const uint32_t*) { scroll(t, -7, 19); }},
        {OpTwirl, body({}, {uint32_t(-3)}), [](uint32_t* t, const uint32_t*) { twirl(t, -3); }},
        {OpPixelate, body({}, {1, 3}), [](uint32_t* t, const uint32_t*) { pixelate(t, 1, 3); }},
        {OpCombine, body({1}, {2}), [](uint32_t* t, const uint32_t* s) { combine(t, s, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        // Made afresh for each case because the operator changes the target in place. Both start
        // at zero, as the script's layers do.
        std::vector<uint32_t> target(TexturePixels, 0), source(TexturePixels, 0);
        fractalNoise(source.data(), 3, defaultRamp());
        whiteNoise(target.data(), 128, 7, parsedRamp(0x102030, 0xC0B0A0));
        c.apply(target.data(), source.data());
        // The case's record comes last and names layer 0, so that layer is the image. The whole
        // image has to match exactly, with no tolerance.
        EXPECT_EQ(imageOf(script({fill, grain, record(int(c.opcode), 0, c.body)})), target);
    }
}
