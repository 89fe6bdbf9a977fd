// The patch sources, their compiler and decompiler, and the compiled table.
#include "content/content.h"
#include "support/support.h"
#include "synth/synth_local.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace synth;

namespace {

// An absent patch has a null pointer and size 0, which gives an empty vector.
std::vector<uint8_t> tableBytes(int instrument)
{
    return std::vector<uint8_t>(patchTable[instrument], patchTable[instrument] + patchSizes[instrument]);
}

// The outcome of one compilation. bytes and instrument are worth reading only when ok is true;
// after a failure the tests look at messages.
struct Compiled {
    bool ok;
    std::vector<uint8_t> bytes;
    int instrument;
    std::vector<std::string> messages;
};

Compiled compile(const std::string& text)
{
    Diagnostics diag;
    diag.echo = false;
    // Value-initialised, so instrument is 0 and not indeterminate if the compiler stops before
    // setting it.
    Compiled c{};
    c.ok = compilePatchText("p.txt", text, &c.bytes, &c.instrument, diag);
    c.messages = diag.messages;
    return c;
}

}  // namespace

TEST(PatchTable, InstrumentZeroIsStoredByteForByte)
{
    // Numbers wider than a byte are stored low byte first: 0x11, 0x2B is 0x2B11 = 11025. An
    // oscillator that is off and an envelope that is absent take one zero byte each, so the total
    // is 1 + 16 + 7 + 5 + 10 + 10 + 6 = 55.
    const std::vector<uint8_t> expected = {
        0x01,                                                    // format tag
        0x01, 0xFF, 0x00, 0x80, 0x00, 0x00, 0x5A, 0x00,          // oscillator 0: sine, pitch 90
        0x00, 0x01, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,          // routes: pitch from 0, level from 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                // oscillators 1..7 off
        0x02, 0x11, 0x2B, 0x00, 0x00,                            // channel hint, length 11025
        0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00,   // envelope 0
        0x01, 0x00, 0x00, 0x00, 0xF0, 0x00, 0x00, 0x00, 0xFF, 0x01,   // envelope 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                      // envelopes 2..7 absent
    };
    EXPECT_EQ(tableBytes(0), expected);
}

TEST(PatchTable, EightPatchesOfTheirLengthsWithFiveAndSevenAbsent)
{
    // The sizes follow from the layout. One oscillator and one envelope take 1 + 16 + 7 + 5 + 10 +
    // 7 = 46 bytes. A second oscillator replaces a zero byte by 16 bytes and gives 61; a second
    // envelope replaces one by 10 and gives 55.
    const uint32_t sizes[PatchTableSize] = {55, 55, 46, 61, 46, 0, 61, 0, 46, 46};
    for (int i = 0; i < PatchTableSize; ++i) {
        EXPECT_EQ(patchSizes[i], sizes[i]) << i;
        EXPECT_EQ(patchTable[i] == nullptr, sizes[i] == 0) << i;
        if (patchTable[i]) {
            // Each stored patch has to start on a 4-byte boundary, which a plain byte array does
            // not promise by itself.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(patchTable[i]) % 4, 0u) << i;
        }
    }
}

TEST(PatchTable, DecodedPatchesAreTheShowsOwn)
{
    // The expected values of one oscillator. A slot missing from routes is expected to be
    // unrouted, so a row names only the connections it has.
    struct Osc {
        int index, wave, level, drive, fold, pitch;
        std::vector<std::pair<int, int>> routes;   // slot from envelope
    };
    struct Env {
        int index;
        // In the order of the list built from the decoded envelope below: delay, attack, hold,
        // decay, sustainTime, sustainLevel, release, peak, base.
        std::vector<int> fields;
    };
    struct Case {
        int instrument;
        uint32_t length;
        std::vector<Osc> oscillators;
        std::vector<Env> envelopes;
    };
    // All zero except sustainLevel... no, except the fourth and eighth fields, decay and peak,
    // which are 255.
    const std::vector<int> defaults = {0, 0, 0, 255, 0, 0, 0, 255, 0};
    const Case cases[] = {
        {0, 11025, {{0, 0, 255, 0, 0, 90, {{0, 0}, {1, 1}}}}, {{0, defaults}, {1, {0, 0, 0, 240, 0, 0, 0, 255, 1}}}},
        {1, 11025, {{0, 0, 255, 5, 20, 90, {{0, 0}, {1, 1}}}}, {{0, defaults}, {1, {0, 0, 0, 240, 0, 0, 0, 255, 1}}}},
        {2, 33075, {{0, 3, 140, 0, 0, 10, {{1, 0}}}}, {{0, {0, 0, 0, 100, 0, 0, 0, 255, 0}}}},
        {3, 66150, {{1, 2, 255, 0, 0, 900, {{1, 0}}}, {2, 2, 255, 0, 0, 10, {{1, 0}}}}, {{0, defaults}}},
        {4, 66150, {{0, 0, 255, 0, 34, 200, {{1, 0}, {3, 0}}}}, {{0, defaults}}},
        {6, 88200, {{0, 0, 255, 0, 0, 805, {{1, 0}}}, {1, 1, 255, 0, 0, 900, {{1, 0}}}}, {{0, defaults}}},
        {8, 44100, {{1, 0, 255, 0, 0, 1200, {{0, 0}, {1, 0}}}}, {{0, {0, 0, 0, 76, 0, 0, 0, 255, 0}}}},
        {9, 44100, {{0, 0, 255, 0, 0, 700, {}}}, {{0, defaults}}},
    };
    for (const Case& c : cases) {
        // A new state for every row, so nothing decoded from one patch can make the next one pass.
        SynthState state;
        ASSERT_TRUE(readPatch(&state, c.instrument));
        const SynthPatch& p = state.patch;
        EXPECT_EQ(p.sampleLength, c.length) << c.instrument;
        EXPECT_EQ(p.channelsHint, 2) << c.instrument;
        int active = 0;
        // Counting every oscillator that is on, and not just looking at the listed ones, makes an
        // extra one in the patch fail the test. The envelopes are counted the same way below.
        for (const Oscillator& o : p.oscillators) active += o.active != 0;
        EXPECT_EQ(active, int(c.oscillators.size())) << c.instrument;
        for (const Osc& want : c.oscillators) {
            const Oscillator& o = p.oscillators[want.index];
            const std::string where = "instrument " + std::to_string(c.instrument) + " oscillator " + std::to_string(want.index);
            EXPECT_EQ(o.active, 1) << where;
            EXPECT_EQ(o.mode, want.wave) << where;   // no invert, echo or chorus anywhere
            EXPECT_EQ(o.level, want.level) << where;
            EXPECT_EQ(o.gain, 128) << where;
            EXPECT_EQ(o.drive, want.drive) << where;
            EXPECT_EQ(o.fold, want.fold) << where;
            EXPECT_EQ(o.pitch, want.pitch) << where;
            uint8_t routes[8];
            // 9 stands for no route, as in the stored bytes. For instrument 4 the pairs {1, 0} and
            // {3, 0} turn the row of nines into 9, 0, 9, 0, 9, 9, 9, 9.
            std::memset(routes, 9, 8);
            for (auto [slot, envelope] : want.routes) routes[slot] = uint8_t(envelope);
            EXPECT_EQ(std::memcmp(o.routes, routes, 8), 0) << where;
        }
        int present = 0;
        for (const Envelope& e : p.envelopes) present += e.present != 0;
        EXPECT_EQ(present, int(c.envelopes.size())) << c.instrument;
        for (const Env& want : c.envelopes) {
            const Envelope& e = p.envelopes[want.index];
            const std::vector<int> fields = {e.delay, e.attack, e.hold, e.decay, e.sustainTime, e.sustainLevel, e.release, e.peak, e.base};
            EXPECT_EQ(fields, want.fields) << "instrument " << c.instrument << " envelope " << want.index;
        }
    }
}

TEST(PatchCompiler, DecompiledPatchesCompileBackToTheSameBytes)
{
    // The bytes are the reference: each blob is turned into text and compiled again, and must come
    // back unchanged. Comparing texts instead would not notice a field that both directions lose.
    std::vector<std::vector<uint8_t>> blobs;
    for (int i = 0; i < PatchTableSize; ++i)
        if (patchTable[i]) blobs.push_back(tableBytes(i));
    // Fields no stored patch uses: echo and chorus, invert, spare mode bits,
    // odd active and present bytes, another channel hint, silent waveforms, other format tags.
    blobs.push_back({1, 3, 10, 0xFE, 20, 30, 40, 1, 2, 3, 4, 0x34, 0x12, 7, 6, 5, 4, 3, 2, 1, 0,
                     0, 1, 255, 0x14, 0, 0, 0, 9, 8, 0x10, 0x00, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0,
                     4, 0, 0, 1, 0, 0, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0});
    // A format tag other than 1 stands alone, so these blobs are complete with a single byte.
    blobs.push_back({0});
    blobs.push_back({2});
    for (size_t b = 0; b < blobs.size(); ++b) {
        std::string text, error;
        // The bytes do not say which instrument they belong to. The number 3 is passed in, travels
        // through the text, and is checked again after compiling.
        ASSERT_TRUE(decompilePatch(blobs[b].data(), blobs[b].size(), 3, &text, &error)) << b << ": " << error;
        const Compiled c = compile(text);
        ASSERT_TRUE(c.ok) << b << ":\n" << text << (c.messages.empty() ? "" : c.messages[0]);
        EXPECT_EQ(c.bytes, blobs[b]) << b << ":\n" << text;
        EXPECT_EQ(c.instrument, 3);
    }
}

TEST(PatchCompiler, DecompilerRefusesWhatCannotBeWritten)
{
    std::vector<uint8_t> blob = tableBytes(0);
    std::string text, error;
    // The cuts fall before the tag, right after it, inside the routes of oscillator 0, after the
    // first byte of envelope 0, and just before the last envelope's zero byte.
    for (size_t cut : {size_t(0), size_t(1), size_t(10), size_t(30), blob.size() - 1}) {
        EXPECT_FALSE(decompilePatch(blob.data(), cut, 0, &text, &error)) << cut;
        EXPECT_NE(error.find("ends early"), std::string::npos) << error;
    }
    // Values the compiler would refuse: a route from envelope 8, a sample length no song sample has.
    struct Bad {
        size_t offset;
        uint8_t byte;
        const char* message;
    };
    // Offset 12 is the fourth route byte, as the routes start at offset 9. Offset 28 is the top
    // byte of the sample length, so a 1 there adds 16777216 to 11025 and gives 16788241, above the
    // limit.
    for (const Bad& bad : {Bad{12, 8, "osc0: 'route.fold' = 8 is out of range 0..7"},
                           Bad{28, 0x01, "patch: 'sampleLength' = 16788241 is out of range 0..16777216"}}) {
        // Each case changes its own copy, so the reported error comes from one wrong byte alone.
        std::vector<uint8_t> changed = blob;
        changed[bad.offset] = bad.byte;
        EXPECT_FALSE(decompilePatch(changed.data(), changed.size(), 0, &text, &error)) << bad.message;
        EXPECT_EQ(error, bad.message);
    }
}

TEST(PatchCompiler, ReportsBadSourcesByFileAndLine)
{
    struct Case {
        const char* text;
        const char* message;   // expected, after "p.txt:"
    };
    const Case cases[] = {
        {"osc0 wave=sine\n", "1: a patch starts with a 'patch' record"},
        {"patch sampleLength=100\n", "1: 'patch' needs the field 'instrument'"},
        {"patch instrument=10 sampleLength=100\n", "1: 'instrument' = 10 is out of range 0..9"},
        {"patch instrument=0\n", "1: 'patch' needs the field 'sampleLength'"},
        {"patch instrument=0 sampleLength=-1\n", "1: 'sampleLength' = -1 is out of range 0..16777216"},
        // No song sample is longer: the loader's limit, which the tool also keeps.
        {"patch instrument=0 sampleLength=16777217\n", "1: 'sampleLength' = 16777217 is out of range 0..16777216"},
        {"patch instrument=0 length=5\n", "1: 'patch' needs the field 'sampleLength'"},
        {"patch instrument=0 sampleLength=5 channels=2\n", "1: 'patch' has no field 'channels'"},
        {"patch instrument=0 sampleLength=1\n\nosc8 wave=sine\n", "3: unknown record 'osc8'"},
        {"patch instrument=0 sampleLength=1\nosc0 wave=square\n", "2: 'wave' must be sine, saw, triangle, noise or 0..7"},
        {"patch instrument=0 sampleLength=1\nosc0 pitch=5\n", "2: 'osc0' needs the field 'wave'"},
        {"patch instrument=0 sampleLength=1\nosc0 wave=saw pich=5\n", "2: 'osc0' has no field 'pich'"},
        {"patch instrument=0 sampleLength=1\nosc0 wave=saw level=256\n", "2: 'level' = 256 is out of range 0..255"},
        {"patch instrument=0 sampleLength=1\nosc0 wave=saw route.level=9\n", "2: 'route.level' = 9 is out of range 0..7"},
        {"patch instrument=0 sampleLength=1\nosc0 wave=saw echoMix=3\n", "2: 'osc0' needs the field 'echoDelay'"},
        {"patch instrument=0 sampleLength=1\nosc0 wave=saw active=0\n", "2: 'active' = 0 is out of range 1..255"},
        {"patch instrument=0 sampleLength=1\nenv2 decay=9\nenv2 decay=8\n", "3: 'env2' given twice (first at line 2)"},
        {"patch instrument=0 sampleLength=1\npatch instrument=1 length=1\n", "2: only one 'patch' record per file"},
        {"patch instrument=0 format=2\nosc0 wave=sine\n", "2: a patch of format 2 holds nothing after its tag"},
        {"patch instrument=0 format=2 sampleLength=5\n", "1: a patch of format 2 holds nothing after its tag"},
        {"patch instrument=0 sampleLength=1\nenv0 decay=x\n", "2: 'decay' must be an integer, found 'x'"},
    };
    for (const Case& c : cases) {
        const Compiled r = compile(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        ASSERT_FALSE(r.messages.empty()) << c.text;
        // Only the first message is compared, and only its beginning: rfind at position 0 returns
        // 0 exactly when the message starts with the expected text.
        EXPECT_EQ(r.messages[0].rfind(std::string("p.txt:") + c.message, 0), 0u) << r.messages[0];
    }
}

TEST(PatchCompiler, KindWritesTheTableAndRefusesTwoPatchesForOneInstrument)
{
    const std::string dir = makeScratchDir();
    // The ofstream is a temporary, destroyed at the end of its statement. The file is therefore
    // written out and closed before the path is handed to the compiler.
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    };
    const std::string a = write("a.txt", "patch instrument=4 sampleLength=100\nosc0 wave=saw\n");
    const std::string b = write("b.txt", "patch instrument=1 sampleLength=7 # comment\n");
    const std::string c = write("c.txt", "patch instrument=4 sampleLength=9\n");
    Diagnostics diag;
    diag.echo = false;
    std::string cpp;
    // The sources are given with instrument 4 before instrument 1, yet each must land at its own
    // index, so the table follows the instrument number and not the order of the files.
    ASSERT_TRUE(compilePatches(KindJob{"", {a, b}}, &cpp, diag));
    EXPECT_NE(cpp.find("patchTable[PatchTableSize] = {nullptr, patch1, nullptr, nullptr, patch4, nullptr"), std::string::npos)
        << cpp;
    // A patch with nothing switched on takes 1 + 8 + 5 + 8 = 22 bytes. One oscillator takes 16
    // bytes in place of its zero byte, which gives 37.
    EXPECT_NE(cpp.find("patchSizes[PatchTableSize] = {0, 22, 0, 0, 37, 0"), std::string::npos) << cpp;
    cpp.clear();
    EXPECT_FALSE(compilePatches(KindJob{"", {a, b, c}}, &cpp, diag));
    ASSERT_FALSE(diag.messages.empty());
    // The complaint points at the later file and names the earlier one, so the order of the
    // sources decides which is reported as the duplicate.
    EXPECT_EQ(diag.messages[0], c + ":1: instrument 4 already has a patch in " + a);
}
