// The patch format table is what the reader, the compiler, the decompiler and
// the tool's inspection walk: a row added to a copy of it is written, read and
// printed alike by all four, and everything else stays where it was.
#include "synth/synth_fixture.h"

#include <cstring>

namespace {

// The show's rows with `row` inserted after the row named `after`.
std::vector<PatchField> withRow(const PatchField& row, const char* after)
{
    std::vector<PatchField> fields(patchFields, patchFields + patchFormat.fieldCount);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (std::strcmp(fields[i].name, after) == 0) {
            fields.insert(fields.begin() + long(i) + 1, row);
            return fields;
        }
    }
    ADD_FAILURE() << "no row " << after;
    return fields;
}

struct Compiled {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::vector<std::string> messages;
};

Compiled compile(const std::string& text, const PatchFormat& format)
{
    Diagnostics diag;
    diag.echo = false;
    Compiled c;
    int instrument = 0;
    c.ok = compilePatchText("p.txt", text, &c.bytes, &instrument, diag, format);
    c.messages = diag.messages;
    return c;
}

std::vector<int16_t> render(std::vector<uint8_t> bytes, const PatchFormat& format, uint32_t points)
{
    bytes.resize(patchBytesAtMost(format), 0);
    std::vector<int16_t> out(points, 0);
    resetSegmentCursor();
    EXPECT_TRUE(synthesizePatch(bytes.data(), out.data(), points, format));
    return out;
}

std::string patchText(const std::string& head, const std::string& osc0)
{
    return "patch instrument=0 sampleLength=300" + head + "\n" +
           "osc0 wave=saw pitch=900 route.level=0" + osc0 + "\n" +
           "osc2 wave=sine drive=3 fold=4 pitch=50\n"
           "env0 decay=200\n";
}

}  // namespace

TEST(PatchFormatTable, AnAddedRowIsWrittenReadAndPrintedAlike)
{
    struct Inserted {
        size_t offset;                // in the bytes the show's format gives the text without the row's key
        std::vector<uint8_t> bytes;
    };
    struct Seen {
        int record;
        uint32_t value;
    };
    struct Case {
        const char* what;
        PatchField row;
        const char* after;
        std::string both;             // on the osc0 line with either format
        std::string head, osc0;       // the row's key, on the patch line or on osc0's
        std::vector<Inserted> inserted;
        std::vector<Seen> seen;       // the row's values as the reader walks them
        std::string tooLarge;         // osc0's key one past the row's range
    };
    const Case cases[] = {
        {"an oscillator byte after fold, its fallback in the oscillator without it",
         {.name = "dummy", .record = PatchRecord::Oscillator, .max = 100, .fallback = 7},
         "fold", "", "", " dummy=42",
         {{7, {42}}, {24, {7}}},   // osc0's fold is byte 6, osc2's byte 23
         {{0, 42}, {2, 7}},
         " dummy=101"},
        {"a 16-bit value of the patch after the sample length",
         {.name = "dummyHint", .width = 2, .max = 60000, .fallback = 1234},
         "sampleLength", "", " dummyHint=50000", "",
         {{44, {0x50, 0xC3}}},     // the length ends at byte 43
         {{0, 50000}},
         ""},
        {"an oscillator byte stored with the echo only",
         {.name = "dummyEcho", .record = PatchRecord::Oscillator, .max = 9, .storedWhen = ModeEcho, .required = true},
         "echoMix", " echoDelay=1 echoMix=2", "", " dummyEcho=3",
         {{9, {3}}},               // after osc0's echo bytes 7 and 8; osc2 has no echo
         {{0, 3}},
         " dummyEcho=10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PatchField> fields = withRow(c.row, c.after);
        const PatchFormat format{fields.data(), int(fields.size())};
        const std::string text = patchText(c.head, c.both + c.osc0);

        // Compiler: the show's bytes with the row's values where the table puts them.
        const Compiled plain = compile(patchText("", c.both), patchFormat);
        ASSERT_TRUE(plain.ok) << plain.messages[0];
        std::vector<uint8_t> expected = plain.bytes;
        for (auto it = c.inserted.rbegin(); it != c.inserted.rend(); ++it)
            expected.insert(expected.begin() + long(it->offset), it->bytes.begin(), it->bytes.end());
        const Compiled added = compile(text, format);
        ASSERT_TRUE(added.ok) << added.messages[0];
        EXPECT_EQ(added.bytes, expected);
        EXPECT_FALSE(compile(text, patchFormat).ok);   // the show's format has no such key
        if (!c.tooLarge.empty()) {
            const Compiled bad = compile(patchText(c.head, c.both + c.tooLarge), format);
            ASSERT_FALSE(bad.ok);
            const std::string value = c.tooLarge.substr(c.tooLarge.find('=') + 1);
            EXPECT_EQ(bad.messages[0], "p.txt:2: '" + std::string(c.row.name) + "' = " + value + " is out of range 0.." +
                                           std::to_string(c.row.max));
        }

        // Reader: the row's values at their records, everything else as the show's format reads it.
        std::vector<Seen> seen;
        int row = 0;
        while (std::strcmp(fields[size_t(row)].name, c.row.name) != 0) ++row;
        std::vector<uint8_t> padded = added.bytes;
        padded.resize(patchBytesAtMost(format), 0xEE);
        uint32_t used = 0;
        EXPECT_TRUE(readPatchLayout(
            format, padded.data(), uint32_t(padded.size()),
            [&](int f, int record, int, uint32_t value) {
                if (f == row) seen.push_back({record, value});
            },
            &used));
        EXPECT_EQ(used, added.bytes.size());
        ASSERT_EQ(seen.size(), c.seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].record, c.seen[i].record) << i;
            EXPECT_EQ(seen[i].value, c.seen[i].value) << i;
        }
        SynthState state;
        EXPECT_EQ(decodePatch(&state, padded.data(), uint32_t(padded.size()), format), added.bytes.size());
        EXPECT_EQ(state.patch.oscillators[2].pitch, 50);
        EXPECT_EQ(state.patch.oscillators[2].fold, 4);
        EXPECT_EQ(state.patch.envelopes[0].decay, 200);
        EXPECT_EQ(render(added.bytes, format, 300), render(plain.bytes, patchFormat, 300));

        // The tool's inspection.
        const PatchInfo info = inspectPatch(padded.data(), format);
        EXPECT_EQ(info.bytesUsed, added.bytes.size());
        EXPECT_EQ(info.sampleLength, 300u);

        // Decompiler: the row's key where its value is not the fallback, and back to the same bytes.
        std::string decompiled, error;
        ASSERT_TRUE(decompilePatch(added.bytes.data(), added.bytes.size(), 0, &decompiled, &error, format)) << error;
        const std::string key = c.head + c.osc0;
        EXPECT_NE(decompiled.find(key), std::string::npos) << decompiled;
        EXPECT_EQ(decompiled.find(c.row.name), decompiled.rfind(c.row.name)) << decompiled;   // once: osc2 has the fallback
        const Compiled again = compile(decompiled, format);
        ASSERT_TRUE(again.ok) << decompiled << again.messages[0];
        EXPECT_EQ(again.bytes, added.bytes);
        EXPECT_FALSE(decompilePatch(added.bytes.data(), added.bytes.size() - 1, 0, &decompiled, &error, format));
    }
}

TEST(PatchFormatTable, DefaultsAndLimitsAreTheTables)
{
    // The default patch is the rows' fallbacks with the first oscillator and envelope on.
    SynthState state;
    resetPatch(&state);
    const SynthPatch& p = state.patch;
    EXPECT_EQ(p.sampleLength, 44100u);
    EXPECT_EQ(p.channelsHint, 2);
    EXPECT_EQ(p.oscillators[0].active, 1);
    EXPECT_EQ(p.oscillators[1].active, 0);
    EXPECT_EQ(p.envelopes[0].present, 1);
    EXPECT_EQ(p.envelopes[7].present, 0);
    EXPECT_EQ(p.envelopes[3].decay, 255);
    EXPECT_EQ(p.envelopes[3].peak, 255);
    EXPECT_EQ(p.oscillators[5].routes[7], NoRoute);

    // A changed fallback changes the default patch and what a key left out means.
    std::vector<PatchField> fields(patchFields, patchFields + patchFormat.fieldCount);
    for (PatchField& f : fields)
        if (std::strcmp(f.name, "gain") == 0) f.fallback = 64;
    const PatchFormat format{fields.data(), int(fields.size())};
    resetPatch(&state, format);
    EXPECT_EQ(state.patch.oscillators[3].gain, 64);
    const Compiled c = compile("patch instrument=0 sampleLength=10\nosc0 wave=sine\n", format);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.bytes[4], 64);   // tag, active, level, mode, gain
    std::string text, error;
    ASSERT_TRUE(decompilePatch(c.bytes.data(), c.bytes.size(), 0, &text, &error, format)) << error;
    EXPECT_NE(text.find(" gain=64"), std::string::npos) << text;   // listed: written even at its fallback

    // The longest patch is the sum of every row, every record on.
    EXPECT_EQ(MaxPatchBytes, 246u);
    EXPECT_EQ(patchBytesAtMost(format), 246u);
}
