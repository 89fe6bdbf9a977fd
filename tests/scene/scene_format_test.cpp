// The format table is what the reader, the compiler and the decompiler
// follow: a row added to a copy of the table (a "probe" record) is compiled,
// read, checked and decompiled alike; the table's own rules catch a bad row;
// the text form's guide names every record and field.
#include "scene_test_support.h"
#include "support/support.h"
#include "contentc/compiled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {
// The probe's payload, laid over SceneRecord's as a new record's would be.
struct ProbeRecord {
    // Member order here is free of the stream's order: the row below stores shade before weight
    // and skin before partner, and each field finds its member by offset alone.
    uint32_t count;
    float weight;
    uint16_t shade;
    uint8_t hasSkin;
    uint8_t tint;
    uint32_t partner;
    char skin[SceneNameBuffer];
};
constexpr size_t payloadAt = offsetof(SceneRecord, sphere);
// The reader writes probe fields into a SceneRecord and probeOf copies a whole ProbeRecord back
// out, so a probe larger than the space after payloadAt would run past the record.
static_assert(payloadAt + sizeof(ProbeRecord) <= sizeof(SceneRecord));
// Turns an offset within ProbeRecord into one within SceneRecord, because the table's offsets
// count from the start of the record. partner, at 12 in the probe, becomes payloadAt + 12. The
// size goes along so that the table check can compare it with the field's kind.
constexpr SceneMember probe(size_t offset, size_t size)
{
    return SceneMember{uint16_t(payloadAt + offset), uint16_t(size)};
}
#define PROBE(member) probe(offsetof(ProbeRecord, member), sizeof(ProbeRecord::member))

constexpr uint8_t ProbeType = 3;   // a type the engine's table leaves to `other`
// The position is the stored value: dark is 0 and light is 1, which the rule on tint below relies
// on.
inline constexpr const char* shadeNames[] = {"dark", "light"};

// The order of the fields is the order of the bytes in the stream, and the tests below address
// them by position, 0 for count up to 6 for partner. skin is stored only when hasSkin is not 0, so
// hasSkin has to come first. tint falls back to 7, or to 9 when shade is 1.
constexpr SceneRecordFormat probeRow()
{
    return sceneRow(ProbeType, "probe", ObjectAny,
                    {
                        neededField("count", SceneU32, PROBE(count)),
                        withModes(optionalField("shade", SceneU16, PROBE(shade), 0), shadeNames),
                        optionalField("weight", SceneF32, PROBE(weight), 0.5),
                        optionalField("hasSkin", SceneU8, PROBE(hasSkin), 0),
                        storedIf(textureField("skin", PROBE(skin)), "hasSkin"),
                        fallbackWhen(optionalField("tint", SceneU8, PROBE(tint), 7), "shade", 1, 9),
                        objectField("partner", PROBE(partner)),
                    });
}

constexpr int engineRows = int(std::size(sceneRecordFormats));
// The engine's rows come first and unchanged, so box and flip work beside the probe in one stream.
// The probe is the last row, at index engineRows, where the bad-row test spoils it.
constexpr std::array<SceneRecordFormat, engineRows + 1> probeRows = [] {
    std::array<SceneRecordFormat, engineRows + 1> rows{};
    for (int i = 0; i < engineRows; ++i) rows[size_t(i)] = sceneRecordFormats[i];
    rows[engineRows] = probeRow();
    return rows;
}();
constexpr SceneFormat probeFormat{probeRows.data(), engineRows + 1};
// Proves at compile time that the unspoiled table breaks no rule, so a problem found in a spoiled
// copy comes from the spoiling.
static_assert(sceneFormatProblem(probeFormat) == nullptr);

const std::vector<std::string> textureNames = {"vel.ptx"};

// Compiles with the probe's table and with vel.ptx as the sole known texture. The file name passed
// here is the prefix of the messages the tests expect.
Compiled compileProbe(const std::string& source)
{
    return compileQuietly([&](std::vector<uint8_t>* bytes, Diagnostics& diag) {
        return compileSceneSource("p.scn.txt", source, textureNames, bytes, diag, probeFormat);
    });
}

// Copies the bytes out instead of casting the pointer, since no ProbeRecord object lives inside a
// SceneRecord and reading through such a cast would be undefined.
ProbeRecord probeOf(const SceneRecord& r)
{
    ProbeRecord p;
    std::memcpy(&p, reinterpret_cast<const char*>(&r) + payloadAt, sizeof p);
    return p;
}
}

TEST(SceneFormat, ARowAddedToTheTableIsCompiledReadAndDecompiledAlike)
{
    // As the decompiler writes it: modes, then textures with their gates, then stored order.
    const std::string source =
        "box object=0 countU=1 countV=1\n"
        "probe object=0 shade=light skin=vel.ptx hasSkin=3 count=7 weight=0.25 partner=0\n"
        "probe object=5 count=4294967295 tint=200 partner=0\n"
        "flip object=0\n";
    const Compiled compiled = compileProbe(source);
    ASSERT_TRUE(compiled.ok) << (compiled.messages.empty() ? "" : compiled.messages[0]);
    const std::vector<uint8_t> expected = fromHex(
        "80 04"
        "01 00 00 01 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "00 00 80 3f 00 00 80 3f 00 00 80 3f 00 00 00 00 00 00 00 00 00 00 00 00"
        // count 7, shade light, weight 0.25, hasSkin 3, skin, tint 9 (light's default), partner 0
        "03 00 00 07 00 00 00 01 00 00 00 80 3e 03 07 76 65 6c 2e 70 74 78 09 00 00 00 00"
        // count 0xffffffff, shade dark, weight 0.5, no skin, tint 200, partner 0
        "03 05 00 ff ff ff ff 00 00 00 00 00 3f 00 c8 00 00 00 00"
        "14 00 00"
        "78 00");
    // Comparing bytes before reading them back pins the layout itself; a compiler and a reader
    // that were wrong in the same way would still agree with each other.
    EXPECT_EQ(compiled.bytes, expected);

    std::vector<SceneRecord> records;
    ASSERT_TRUE(readSceneRecords(compiled.bytes.data(), uint32_t(compiled.bytes.size()), &records, probeFormat));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].box.countU, 1u);
    const ProbeRecord first = probeOf(records[1]);
    EXPECT_EQ(records[1].type, ProbeType);
    EXPECT_EQ(first.count, 7u);
    EXPECT_EQ(first.shade, 1);
    EXPECT_EQ(first.weight, 0.25f);
    // The gate keeps its number and is not reduced to 0 or 1, which is why the text has to spell
    // out hasSkin=3 beside the skin.
    EXPECT_EQ(first.hasSkin, 3);
    EXPECT_STREQ(first.skin, "vel.ptx");
    EXPECT_EQ(first.tint, 9);
    const ProbeRecord second = probeOf(records[2]);
    EXPECT_EQ(records[2].objectIndex, 5);
    EXPECT_EQ(second.count, 0xFFFFFFFFu);
    EXPECT_EQ(second.weight, 0.5f);
    EXPECT_EQ(second.hasSkin, 0);
    // With hasSkin 0 the stream holds no name at all, not even a length byte, and the member reads
    // as an empty string.
    EXPECT_EQ(second.skin[0], 0);
    EXPECT_EQ(second.tint, 200);
    EXPECT_EQ(records[3].type, RecordFlipFaces);
    EXPECT_TRUE(sceneRecordsWithinLimits(records, testDirectory({"vel.ptx"}), probeFormat));

    std::string text, error;
    ASSERT_TRUE(decompileSceneStream(compiled.bytes.data(), compiled.bytes.size(), &text, &error, probeFormat))
        << error;
    EXPECT_EQ(text, source);

    // The engine's own table has no such row: the compiler does not know the
    // record, and the reader takes the probe for a record without a payload.
    const Compiled engine = compileQuietly([&](std::vector<uint8_t>* bytes, Diagnostics& diag) {
        return compileSceneSource("p.scn.txt", source, textureNames, bytes, diag);
    });
    ASSERT_FALSE(engine.ok);
    EXPECT_EQ(engine.messages[0], "p.scn.txt:2: unknown record 'probe' (sphere, box, cylinder, light, deform, "
                                  "transform, material, flip, copy, other)");
    // The same vector is passed again. A failed read leaves the records it got through in place,
    // and the checks below look at those.
    EXPECT_FALSE(readSceneRecords(compiled.bytes.data(), uint32_t(compiled.bytes.size()), &records));
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[1].type, ProbeType);
    // Without a payload the probe ends after its type and object, 03 00 00. The next byte is the
    // 07 that begins count = 7, so it is taken for a type.
    EXPECT_EQ(records[2].type, 7) << "the probe's count read as the next record's type";
}

TEST(SceneFormat, ARowsChecksComeFromItsFields)
{
    // Makes object 0, so that partner=0 is valid in the cases below, and puts the line under test
    // second, hence the 2 in each message.
    const std::string box = "box object=0 countU=1 countV=1\n";
    struct Case {
        const char* what;
        std::string line;
        std::string message;
    };
    const Case cases[] = {
        {"a required field left out", "probe object=0 partner=0", "p.scn.txt:2: 'probe' needs the field 'count'"},
        {"past the field's width", "probe object=0 count=1 tint=256 partner=0",
         "p.scn.txt:2: 'tint' = 256 is out of range 0..255"},
        {"a mode by an unknown name", "probe object=0 count=1 shade=dim partner=0",
         "p.scn.txt:2: 'shade' is dark, light or a number 0..65535, not 'dim'"},
        {"a texture not in the directory", "probe object=0 count=1 skin=rock.ptx partner=0",
         "p.scn.txt:2: texture 'rock.ptx' is not in the texture directory"},
        {"a gate without its field", "probe object=0 count=1 hasSkin=1 partner=0", "p.scn.txt:2: 'hasSkin' needs 'skin'"},
        {"an object not made yet", "probe object=0 count=1 partner=3", "p.scn.txt:2: 'partner' = 3 names an object not made yet"},
        {"an object index above 127", "probe object=0 count=1 partner=128",
         "p.scn.txt:2: 'partner' = 128: object index above 127"},
        {"a misspelt field", "probe object=0 count=1 partner=0 wieght=1", "p.scn.txt:2: 'probe' has no field 'wieght'"},
    };
    for (const Case& c : cases) {
        const Compiled result = compileProbe(box + c.line + "\n");
        EXPECT_FALSE(result.ok) << c.what;
        ASSERT_FALSE(result.messages.empty()) << c.what;
        // Only the first message is compared, so a case's line should hold a single mistake.
        EXPECT_EQ(result.messages[0], c.message) << c.what;
    }
    // The loader's side of the same row: a partner past 127 in the stream refuses it.
    const std::vector<uint8_t> stream = fromHex("80 01 03 00 00 01 00 00 00 00 00 00 00 00 3f 00 07 80 00 00 00 78");
    std::vector<SceneRecord> records;
    // Reading succeeds because the bytes are well formed: count 1, shade 0, weight 0.5, hasSkin 0,
    // tint 7, then 80 00 00 00 for partner 128. Limits are a separate step, so the value arrives
    // intact and is refused only by the check after it.
    ASSERT_TRUE(readSceneRecords(stream.data(), uint32_t(stream.size()), &records, probeFormat));
    EXPECT_EQ(probeOf(records[0]).partner, 128u);
    EXPECT_FALSE(sceneRecordsWithinLimits(records, testDirectory({}), probeFormat));
}

TEST(SceneFormat, TheTableRulesCatchABadRow)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing. Each one
        // edits the probe's row by field position, so reordering the fields in probeRow means
        // renumbering them here.
        void (*spoil)(SceneRecordFormat& row);
        const char* problem;
    };
    const Case cases[] = {
        {"a type the table has", [](SceneRecordFormat& row) { row.type = RecordBox; }, "two rows have the same type"},
        {"a name the table has", [](SceneRecordFormat& row) { row.name = "flip"; }, "two rows have the same name"},
        {"the name of other", [](SceneRecordFormat& row) { row.name = "other"; }, "a row needs its own name"},
        {"a field named object", [](SceneRecordFormat& row) { row.fields[0].name = "object"; },
         "a field needs a name of its own"},
        {"a width that is not its member's", [](SceneRecordFormat& row) { row.fields[0].kind = SceneU16; },
         "a field's member is not as wide as its kind"},
        {"two fields in one member",
         [](SceneRecordFormat& row) {
             // Both members are four bytes wide, so the width rule still holds and the overlap is
             // what gets reported.
             row.fields[2].member = row.fields[0].member;   // weight over count
         },
         "two fields of a row share memory"},
        {"a member over the record's type", [](SceneRecordFormat& row) { row.fields[0].member.offset = 0; },
         "a field's member is outside the record's payload"},
        {"a range past the width", [](SceneRecordFormat& row) { row.fields[5].max = 256; },
         "a field's range is wider than its kind"},
        {"an object index up to 255", [](SceneRecordFormat& row) { row.fields[6].max = 255; },
         "an object field is an integer 0..127"},
        {"a mode without names", [](SceneRecordFormat& row) { row.fields[1].modeCount = 0; },
         "a mode field is an integer with names"},
        {"a gate after its field",
         [](SceneRecordFormat& row) {
             // Index and name are changed together so that they agree: tint is field 5 and comes
             // after skin, field 4, so a reader would meet the skin before knowing whether it is
             // stored.
             row.fields[4].gate = 5;
             row.fields[4].storedIf = "tint";
         },
         "storedIf names no earlier field"},
        {"a rule on a real", [](SceneRecordFormat& row) { row.fields[5].whenIndex = 2; },
         "a rule tests one other, plain integer field"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one spoiled row from leaking into the next.
        std::array<SceneRecordFormat, engineRows + 1> rows = probeRows;
        c.spoil(rows[engineRows]);
        const char* problem = sceneFormatProblem(SceneFormat{rows.data(), engineRows + 1});
        // Null means the table has no problem, so a rule that misses its bad row stops the test
        // here.
        ASSERT_NE(problem, nullptr) << c.what;
        EXPECT_STREQ(problem, c.problem) << c.what;
    }
}

TEST(SceneFormat, TheTextFormGuideNamesEveryRecordAndField)
{
    std::ifstream file(sourcePath("content/scenes/README.md"));
    ASSERT_TRUE(file) << "content/scenes/README.md";
    std::stringstream guide;
    guide << file.rdbuf();
    // Every word written in backticks.
    std::vector<std::string> quoted;
    const std::string text = guide.str();
    // Backticks are taken in pairs, and setting open to close makes the search resume after the
    // pair. A fenced block works too: its six backticks pair as 1-2, 3-4 and 5-6, and the block's
    // text lies between 3 and 4. An unpaired last backtick ends the scan.
    for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open + 1)) {
        const size_t close = text.find('`', open + 1);
        if (close == std::string::npos) break;
        // Splitting at white space lets one quoted phrase name several things, but a word must
        // then match whole: `shade=dark` would count for neither shade nor dark.
        std::istringstream words(text.substr(open + 1, close - open - 1));
        for (std::string word; words >> word;) quoted.push_back(word);
        open = close;
    }
    auto named = [&](const char* word) { return std::find(quoted.begin(), quoted.end(), word) != quoted.end(); };
    // Walks the engine's table without the probe, so a new row, field or mode name there fails
    // this test until the guide mentions it.
    for (const SceneRecordFormat& row : sceneRecordFormats) {
        EXPECT_TRUE(named(row.name)) << row.name;
        for (int i = 0; i < row.fieldCount; ++i) {
            const SceneField& f = row.fields[i];
            EXPECT_TRUE(named(f.name)) << row.name << " " << f.name;
            // A null entry is a mode value that has no name, and the guide owes it nothing.
            for (int m = 0; m < f.modeCount; ++m)
                EXPECT_TRUE(!f.modeNames[m] || named(f.modeNames[m])) << row.name << " mode " << m;
        }
    }
}
