// The patch byte format, read from hand-written byte strings.
#include "content/content.h"
#include "synth/synth_fixture.h"

namespace {
// The vector is taken by value, so the caller's copy keeps its real length and bytes.size() can
// serve as the expected number of bytes read.
std::vector<uint8_t> padded(std::vector<uint8_t> bytes)
{
    bytes.resize(MaxPatchBytes, 0xEE);   // bytes past the patch must never be read as fields
    return bytes;
}

// One hint byte, four length bytes with the low byte first (0x10 + 0x27 * 256 = 10000) and one
// zero for each of eight envelopes make 13 bytes.
const std::vector<uint8_t> tail = {2, 0x10, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};   // hint, 10000, no envelopes
}

TEST(SynthPatchReader, OscillatorRecordLengths)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> oscillator;   // oscillator 0's record
        uint32_t length;
    };
    const std::vector<uint8_t> routes = {9, 9, 9, 9, 9, 9, 9, 9};
    // Builds an active record in stored order: active, level, mode, gain, drive, fold, then the
    // optional bytes, the pitch low byte first (0x012C = 300) and eight routes. Without optional
    // bytes that is 6 + 2 + 8 = 16. The mode must match extra, because the reader learns from its
    // bits which optional bytes follow.
    auto record = [&](uint8_t mode, std::vector<uint8_t> extra) {
        std::vector<uint8_t> r = {1, 200, mode, 128, 0, 0};
        for (uint8_t b : extra) r.push_back(b);
        r.push_back(0x2C);
        r.push_back(0x01);
        for (uint8_t b : routes) r.push_back(b);
        return r;
    };
    // Mode bits 0x10 and 0x20 each add two bytes to the record, while 0x02 lies in the waveform
    // bits and adds none.
    const Case cases[] = {
        {"off", {0}, 1},
        {"plain", record(0x02, {}), 16},
        {"echo", record(0x10, {11, 22}), 18},
        {"chorus", record(0x20, {33, 44}), 18},
        {"echo and chorus", record(0x30, {11, 22, 33, 44}), 20},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = {1};
        bytes.insert(bytes.end(), c.oscillator.begin(), c.oscillator.end());
        // The other seven oscillators are off and take one byte each, the 7 in the sum below.
        for (int o = 1; o < 8; ++o) bytes.push_back(0);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        SynthState state;
        // Tag, oscillator 0, seven off oscillators and the tail: 1 + 1 + 7 + 13 = 22 bytes when it
        // is off, 1 + 20 + 7 + 13 = 41 with echo and chorus.
        EXPECT_EQ(decodePatch(&state, padded(bytes).data(), MaxPatchBytes), 1 + c.length + 7 + 13) << c.what;
        EXPECT_EQ(state.patch.sampleLength, 10000u) << c.what;
        // An off record stores no pitch. In the others the pitch comes after the optional bytes,
        // so a miscounted pair would shift it away from 300.
        if (c.length > 1) {
            EXPECT_EQ(state.patch.oscillators[0].pitch, 300) << c.what;
        }
    }
    // Echo bytes come before chorus bytes.
    std::vector<uint8_t> both = {1};
    // Four different values, so that a swapped pair or swapped bytes within a pair would show.
    const std::vector<uint8_t> r = record(0x30, {11, 22, 33, 44});
    both.insert(both.end(), r.begin(), r.end());
    both.insert(both.end(), 7, 0);
    both.insert(both.end(), tail.begin(), tail.end());
    SynthState state;
    decodePatch(&state, padded(both).data(), MaxPatchBytes);
    const Oscillator& o = state.patch.oscillators[0];
    EXPECT_EQ(o.echoDelay, 11);
    EXPECT_EQ(o.echoMix, 22);
    EXPECT_EQ(o.chorusDepth, 33);
    EXPECT_EQ(o.chorusMix, 44);
}

TEST(SynthPatchReader, InactiveOscillatorIsOneByteWhateverFollows)
{
    // Oscillator 0 off; the bytes after it are oscillator 1's record, not oscillator 0's fields.
    std::vector<uint8_t> bytes = {1, 0, 1, 77, 0x01, 64, 3, 4, 0x84, 0x03, 0, 1, 2, 3, 9, 9, 9, 9};
    // Oscillators 2 to 7 are off.
    bytes.insert(bytes.end(), 6, 0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    SynthState state;
    EXPECT_EQ(decodePatch(&state, padded(bytes).data(), MaxPatchBytes), bytes.size());
    const Oscillator& off = state.patch.oscillators[0];
    const Oscillator& on = state.patch.oscillators[1];
    EXPECT_EQ(off.active, 0);
    // Level and pitch keep their defaults here; 77 or 900 would mean that oscillator 1's bytes had
    // been taken for oscillator 0's.
    EXPECT_EQ(off.level, 255);
    EXPECT_EQ(off.pitch, 10);
    EXPECT_EQ(on.level, 77);
    EXPECT_EQ(on.mode, 1);
    EXPECT_EQ(on.gain, 64);
    EXPECT_EQ(on.drive, 3);
    EXPECT_EQ(on.fold, 4);
    EXPECT_EQ(on.pitch, 900);
    EXPECT_EQ(on.routes[0], 0);
    EXPECT_EQ(on.routes[3], 3);
    EXPECT_EQ(on.routes[4], 9);
}

TEST(SynthPatchReader, EnvelopesPresentAndAbsent)
{
    // Tag, eight off oscillators, hint 2 and the length 0xAC44 = 44100, low byte first.
    std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x44, 0xAC, 0, 0};
    bytes.push_back(0);                                            // envelope 0 absent
    const std::vector<uint8_t> e1 = {5, 1, 2, 3, 4, 5, 6, 7, 8, 9};   // envelope 1, present byte 5
    bytes.insert(bytes.end(), e1.begin(), e1.end());
    // Envelopes 2 to 7 are absent, one byte each, which brings the patch to 14 + 1 + 10 + 6 = 31
    // bytes.
    bytes.insert(bytes.end(), 6, 0);
    SynthState state;
    EXPECT_EQ(decodePatch(&state, padded(bytes).data(), MaxPatchBytes), bytes.size());
    EXPECT_EQ(state.patch.sampleLength, 44100u);
    const Envelope& absent = state.patch.envelopes[0];
    EXPECT_EQ(absent.present, 0);   // envelope 0 too, once a patch says so
    EXPECT_EQ(absent.decay, 255);
    EXPECT_EQ(absent.peak, 255);
    const Envelope& e = state.patch.envelopes[1];
    // A present byte other than 0 turns the envelope on and is kept as stored, not reduced to 1.
    EXPECT_EQ(e.present, 5);
    // Listed in stored order, so field i must hold i + 1.
    const uint8_t fields[9] = {e.delay, e.attack, e.hold, e.decay, e.sustainTime, e.sustainLevel, e.release, e.peak, e.base};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(fields[i], i + 1) << i;
}

TEST(SynthPatchReader, FormatTagOtherThanOneLeavesTheDefaults)
{
    SynthState state;
    // Only the tag is consumed, hence 1. The ones after it would switch on oscillator 0 if they
    // were read as a record.
    EXPECT_EQ(decodePatch(&state, padded({2, 1, 1, 1, 1}).data(), MaxPatchBytes), 1u);
    const SynthPatch& p = state.patch;
    EXPECT_EQ(p.sampleLength, 44100u);
    EXPECT_EQ(p.channelsHint, 2);
    EXPECT_EQ(p.oscillators[0].active, 1);
    EXPECT_EQ(p.oscillators[0].mode & ModeWaveform, WaveSine);
    EXPECT_EQ(p.oscillators[1].active, 0);
    EXPECT_EQ(p.envelopes[0].present, 1);
    EXPECT_EQ(p.envelopes[1].present, 0);
    for (const Oscillator& o : p.oscillators) {
        EXPECT_EQ(o.level, 255);
        EXPECT_EQ(o.gain, 128);
        EXPECT_EQ(o.pitch, 10);
        for (uint8_t r : o.routes) EXPECT_EQ(r, NoRoute);
    }
}

TEST(SynthPatchReader, ReadingPatchTwoAfterPatchZeroLeavesNothingOfZero)
{
    // One state sees only patch 2, the other patch 0 first; any field that a read fails to reset
    // differs between them.
    SynthState fresh, reused;
    ASSERT_TRUE(readPatch(&fresh, 2));
    ASSERT_TRUE(readPatch(&reused, 0));
    ASSERT_TRUE(readPatch(&reused, 2));
    const SynthPatch& a = fresh.patch;
    const SynthPatch& b = reused.patch;
    EXPECT_EQ(a.sampleLength, b.sampleLength);
    EXPECT_EQ(a.channelsHint, b.channelsHint);
    for (int o = 0; o < OscillatorCount; ++o) {
        const Oscillator &x = a.oscillators[o], &y = b.oscillators[o];
        // Echo and chorus fields matter most here: a patch without those mode bits stores nothing
        // for them, so only a reset clears earlier values.
        EXPECT_TRUE(x.active == y.active && x.level == y.level && x.mode == y.mode && x.gain == y.gain &&
                    x.drive == y.drive && x.fold == y.fold && x.echoDelay == y.echoDelay && x.echoMix == y.echoMix &&
                    x.chorusDepth == y.chorusDepth && x.chorusMix == y.chorusMix && x.pitch == y.pitch &&
                    std::equal(x.routes, x.routes + SlotCount, y.routes))
            << "oscillator " << o;
    }
    for (int e = 0; e < EnvelopeCount; ++e) {
        const Envelope &x = a.envelopes[e], &y = b.envelopes[e];
        EXPECT_TRUE(x.present == y.present && x.delay == y.delay && x.attack == y.attack && x.hold == y.hold &&
                    x.decay == y.decay && x.sustainTime == y.sustainTime && x.sustainLevel == y.sustainLevel &&
                    x.release == y.release && x.peak == y.peak && x.base == y.base)
            << "envelope " << e;
    }
    // Patch 0 routed envelope 1 into the level; patch 2 has no envelope 1.
    EXPECT_EQ(b.envelopes[1].present, 0);
    EXPECT_EQ(b.envelopes[1].decay, 255);
}

TEST(SynthPatchReader, InstrumentsWithoutAPatch)
{
    SynthState state;
    // 5 and 7 are gaps between instruments that have patches, and -1 must be refused before it is
    // used as an index.
    for (int instrument : {5, 7, 10, 200, -1}) EXPECT_FALSE(readPatch(&state, instrument)) << instrument;
}

TEST(SynthPatchReader, ReadsNothingPastItsBytes)
{
    // Patch 0 cut inside envelope 0: what was read stays, the rest keeps its defaults.
    std::vector<uint8_t> bytes(patchTable[0], patchTable[0] + patchSizes[0]);
    // Envelope 0 starts at byte 29 with its present byte; delay, attack and hold follow at 30 to
    // 32, then decay at 33.
    bytes[33] = 0x77;   // envelope 0's decay, past the cut
    SynthState state;
    // The limit of 30 admits the present byte as the last one. The vector itself is longer, so
    // only the size argument stops the reader.
    EXPECT_EQ(decodePatch(&state, bytes.data(), 30), 30u);
    EXPECT_EQ(state.patch.oscillators[0].pitch, 90);
    EXPECT_EQ(state.patch.sampleLength, 11025u);
    EXPECT_EQ(state.patch.envelopes[0].present, 1);
    EXPECT_EQ(state.patch.envelopes[0].decay, 255);
    EXPECT_EQ(state.patch.envelopes[1].present, 0);
    // The same state then takes the whole patch, and the changed decay arrives.
    EXPECT_EQ(decodePatch(&state, bytes.data(), uint32_t(bytes.size())), patchSizes[0]);
    EXPECT_EQ(state.patch.envelopes[0].decay, 0x77);
}
