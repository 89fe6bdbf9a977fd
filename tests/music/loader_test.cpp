// The module loader over small streams written here.
#include "music/module_builder.h"

#include <memory>

namespace {

using SongPtr = std::unique_ptr<Song, SongDeleter>;

// The arguments of one sample callback. recordingCallback appends a record per call, and the tests
// compare the list with the samples they put in the stream, which shows which samples the loader
// asked for, in what order and with what size.
struct CallbackCall {
    int lengthBytes, bits, instrument, sample;
};
// Shared by the tests in this file; load() empties it, so after a load it holds the calls of that
// load alone.
std::vector<CallbackCall> calls;

// Writes a ramp the tests can recognise: point i of a 16-bit sample is 100 x (i + 1) + sample index;
// byte i of an 8-bit one is i - 2.
void recordingCallback(void* buffer, int lengthBytes, int bits, int instrument, int sample)
{
    calls.push_back({lengthBytes, bits, instrument, sample});
    if (bits == 16) {
        int16_t* points = static_cast<int16_t*>(buffer);
        // Adding the sample index makes a mix-up between samples of one instrument visible: sample
        // 0 starts 100, 200 and sample 1 starts 101, 201.
        for (int i = 0; i < lengthBytes / 2; ++i) points[i] = int16_t(100 * (i + 1) + sample);
    } else {
        int8_t* bytes = static_cast<int8_t*>(buffer);
        for (int i = 0; i < lengthBytes; ++i) bytes[i] = int8_t(i - 2);
    }
}

// With the default callback a stream carries sample headers but no sample data. Passing nullptr
// makes the loader take the data from the stream, so the test must then append it after each
// instrument's headers.
SongPtr load(const ModuleBytes& m, SampleCallback callback = recordingCallback)
{
    calls.clear();
    return SongPtr(loadBytes(m.bytes, callback));
}

// Indexes the loaded, row-major layout: with two channels, row 63 of channel 1 is cell 127. There
// is no range check, so the pattern must be loaded and row and channel must lie within it.
const PatternCell& cell(const Song* song, int pattern, int row, int channel)
{
    return song->patterns[pattern].cells[row * song->channelCount + channel];
}

// v needs all five values, in the order note, instrument, volume, effect, parameter. A key-off is
// note 255 here, whatever byte the stream used for it.
bool cellIs(const PatternCell& c, std::vector<int> v)
{
    return c.note == v[0] && c.instrument == v[1] && c.volume == v[2] && c.effect == v[3] && c.parameter == v[4];
}

}  // namespace

TEST(Loader, HeaderFieldsAndFixedValues)
{
    SongHeader h;
    h.channels = 2;
    // Both entries name pattern 0, so the song is two orders long with a single stored pattern.
    h.orders = {0, 0};
    ModuleBytes m = header(h);
    emptyPattern(m, 2);
    SongPtr song = load(m);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->songLength, 2);
    EXPECT_EQ(song->channelCount, 2);
    EXPECT_EQ(song->flags, 1);
    EXPECT_EQ(song->defaultSpeed, 3);
    EXPECT_EQ(song->defaultBpm, 130);
    EXPECT_EQ(song->defaultGlobalVolume, 64);
    EXPECT_EQ(song->tickRoutine, &sequencerTick);
    EXPECT_EQ(song->sampleCallback, &recordingCallback);
    EXPECT_EQ(song->instrumentCount, 0);
}

// A first byte with bit 7 set is a mask: bits 0 to 4 say which of note, instrument, volume, effect
// and parameter follow, in that order. Without bit 7 the byte is the note itself and the other
// four fields follow unconditionally.
TEST(Loader, PackedAndUnpackedCellsBecomeRowMajor)
{
    SongHeader h;
    h.channels = 2;
    ModuleBytes m = header(h);
    // channel 0, rows 0..6
    m.raw({0x83, 49, 1});                  // packed note and instrument
    m.raw({48, 2, 0x40, 0x0C, 0x20});      // unpacked: note, instrument, volume, effect, parameter
    // 0x98 has bits 3 and 4 set beside bit 7, so two bytes follow and note, instrument and volume
    // stay 0.
    m.raw({0x98, 0x0F, 0x06});             // packed effect and parameter only
    m.raw({0x81, 97});                     // packed key-off
    m.raw({97, 3, 0, 0, 0});               // unpacked key-off
    // Only the instrument becomes 0; note 12 survives. The cell with instrument 128 at the end of
    // channel 1 covers the other side of that limit.
    m.raw({0xE3, 12, 200});                // bits 5 and 6 ignored; instrument above 128 dropped
    m.raw({0, 0, 0, 0, 0});                // unpacked empty cell: five bytes
    // The seven cells above and these 57 make the 64 rows of the channel. A wrong count would
    // shift everything in channel 1.
    m.fill(57, 0x80);
    // channel 1: rows 0..62 empty, row 63 with all five fields
    m.fill(63, 0x80);
    m.raw({0x9F, 96, 128, 0x10, 0x0A, 0xFF});
    SongPtr song = load(m);
    ASSERT_TRUE(song);
    ASSERT_EQ(song->patterns[0].rows, 64);
    struct Case {
        int row, channel;
        std::vector<int> cell;
    };
    // Row 0 of channel 1 exposes a missing transposition: it is cell 1 in row-major order, while
    // in stream order cell 1 would be the {48, 2, ...} cell of channel 0.
    const Case cases[] = {
        {0, 0, {49, 1, 0, 0, 0}},     {1, 0, {48, 2, 0x40, 0x0C, 0x20}}, {2, 0, {0, 0, 0, 0x0F, 0x06}},
        {3, 0, {255, 0, 0, 0, 0}},    {4, 0, {255, 3, 0, 0, 0}},         {5, 0, {12, 0, 0, 0, 0}},
        {6, 0, {0, 0, 0, 0, 0}},      {7, 0, {0, 0, 0, 0, 0}},           {0, 1, {0, 0, 0, 0, 0}},
        {63, 1, {96, 128, 0x10, 0x0A, 0xFF}}, {63, 0, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(cellIs(cell(song.get(), 0, c.row, c.channel), c.cell)) << "row " << c.row << " channel " << c.channel;
}

TEST(Loader, OrderTableNamingUnstoredPatternsGetsEmptyOnes)
{
    SongHeader h;
    h.channels = 3;
    h.patterns = 2;
    // The highest entry is 4, so five patterns are in use although the stream stores two. Patterns
    // 2 to 4 must then exist with 64 empty rows, so that playing order 4 finds cells.
    h.orders = {1, 4, 0};
    ModuleBytes m = header(h);
    emptyPattern(m, 3);
    m.raw({0x83, 60, 5}).fill(64 * 3 - 1, 0x80);   // pattern 1, row 0 channel 0
    SongPtr song = load(m);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->usedPatterns, 5);
    EXPECT_EQ(song->patternSlots, 5);
    EXPECT_TRUE(cellIs(cell(song.get(), 1, 0, 0), {60, 5, 0, 0, 0}));
    for (int p = 2; p < 5; ++p) {
        ASSERT_EQ(song->patterns[p].rows, 64) << p;
        ASSERT_TRUE(song->patterns[p].cells) << p;
        for (int i = 0; i < 64 * 3; ++i) ASSERT_TRUE(cellIs(song->patterns[p].cells[i], {0, 0, 0, 0, 0})) << p;
    }

    // Stored patterns the order table never names are loaded all the same.
    h.orders = {0};
    h.patterns = 2;
    m = header(h);
    emptyPattern(m, 3);
    m.raw({0x83, 61, 6}).fill(64 * 3 - 1, 0x80);
    song = load(m);
    ASSERT_TRUE(song);
    // usedPatterns follows the order table alone, here highest entry 0 plus one, while
    // patternSlots also makes room for the two stored patterns.
    EXPECT_EQ(song->usedPatterns, 1);
    EXPECT_EQ(song->patternSlots, 2);
    EXPECT_TRUE(cellIs(cell(song.get(), 1, 0, 0), {61, 6, 0, 0, 0}));
}

TEST(Loader, InstrumentWithoutSamplesSkipsItsHeaderUnread)
{
    SongHeader h;
    h.instruments = 2;
    ModuleBytes m = header(h);
    emptyPattern(m, 1);
    // The sample count of 0 ends what the loader takes from this header, but it must still step
    // over the 234 bytes to find the next instrument. The fill is non-zero so that any field taken
    // from it would show below.
    m.u16(0).fill(234, 0x77);   // header bytes that must not be read
    InstrumentDesc two;
    two.samples = {SampleDesc{20}};
    two.mapValue = 0;
    instrument(m, two);
    SongPtr song = load(m);
    ASSERT_TRUE(song);
    const Instrument& empty = song->instruments[0];
    EXPECT_EQ(empty.sampleCount, 0);
    EXPECT_EQ(empty.fadeout, 0);
    EXPECT_EQ(empty.sampleMap[0], 0);
    // Unused slots point to the shared emptySample instead of null, so looking up a sample through
    // them still gives a valid object.
    for (Sample* s : empty.samples) EXPECT_EQ(s, &emptySample);
    EXPECT_EQ(song->instruments[1].sampleCount, 1);
    // A default SampleDesc is 16-bit, so 20 bytes are 10 frames.
    EXPECT_EQ(song->instruments[1].samples[0]->length, 10u);
    ASSERT_EQ(calls.size(), 1u);
    // The callback gets the instrument's place in the song. Instruments without samples count
    // towards it even though they cause no call.
    EXPECT_EQ(calls[0].instrument, 1);
}

TEST(Loader, InstrumentHeaderFields)
{
    SongHeader h;
    h.instruments = 2;
    ModuleBytes m = header(h);
    emptyPattern(m, 1);
    InstrumentDesc a;
    a.samples = {SampleDesc{8}, SampleDesc{8}};
    a.mapValue = 1;
    a.volumePoints = 1;   // below 2: the volume envelope is switched off
    a.volumeType = 5;
    // Two points are the fewest that keep an envelope on, so this type 3 survives while the volume
    // type 5 above becomes 0. Instrument b tests the same rule with the envelopes swapped.
    a.panningPoints = 2;
    a.panningType = 3;
    a.fadeout = 0x8123;   // doubled in 16 bits
    instrument(m, a);
    InstrumentDesc b;
    b.samples = {SampleDesc{8}};
    b.volumePoints = 4;
    b.volumeType = 1;
    b.panningPoints = 0;
    b.panningType = 1;
    instrument(m, b);
    SongPtr song = load(m);
    ASSERT_TRUE(song);
    const Instrument& i0 = song->instruments[0];
    EXPECT_EQ(i0.sampleCount, 2);
    EXPECT_EQ(i0.sampleMap[95], 1);
    EXPECT_EQ(i0.volumeEnvelope[0], 1);
    EXPECT_EQ(i0.volumeEnvelope[47], 48);
    EXPECT_EQ(i0.panningEnvelope[20], 0xAB);
    EXPECT_EQ(i0.volumeType, 0);
    EXPECT_EQ(i0.panningType, 3);
    EXPECT_EQ(i0.volumeSustain, 1);
    EXPECT_EQ(i0.panningLoopEnd, 6);
    EXPECT_EQ(i0.vibratoType, 7);
    EXPECT_EQ(i0.vibratoRate, 10);
    // 0x8123 doubled is 0x10246, and the field keeps the low 16 bits.
    EXPECT_EQ(i0.fadeout, 0x0246);
    for (int j = 2; j < 16; ++j) EXPECT_EQ(i0.samples[j], &emptySample);
    EXPECT_NE(i0.samples[0], i0.samples[1]);
    EXPECT_EQ(song->instruments[1].volumeType, 1);
    EXPECT_EQ(song->instruments[1].panningType, 0);
    const Sample* s = i0.samples[0];
    EXPECT_EQ(s->volume, 64);
    EXPECT_EQ(s->finetune, -28);
    EXPECT_EQ(s->panning, 128);
    EXPECT_EQ(s->relativeNote, 29);
}

TEST(Loader, SampleLoopsAndLengths)
{
    struct Case {
        const char* what;
        // The values are length, loop start and loop length in bytes, then the type: its two low
        // bits select the loop and 0x10 marks 16-bit data. The columns after it are what the
        // loader should make of them, in frames.
        SampleDesc in;
        uint8_t loopMode;
        uint32_t length, loopStart, loopLength;
        uint8_t bits;
    };
    // A loop that ends up off is not left half set: its start becomes 0 and its length the whole
    // sample. The 16-bit loop of one byte gets there by rounding, as 1 / 2 is 0 frames. In the
    // last case 60 + 40 equals the length, which is still allowed.
    const Case cases[] = {
        {"8-bit, no loop", {100, 10, 20, 0x00}, LoopNone, 100, 0, 100, 8},
        {"8-bit forward", {100, 10, 20, 0x01}, LoopForward, 100, 10, 20, 8},
        {"8-bit ping-pong", {100, 10, 20, 0x02}, LoopPingPong, 100, 10, 20, 8},
        {"both loop bits: ping-pong", {100, 10, 20, 0x03}, LoopPingPong, 100, 10, 20, 8},
        {"16-bit forward, bytes to frames", {200, 20, 40, 0x11}, LoopForward, 100, 10, 20, 16},
        {"16-bit odd byte counts round down", {201, 21, 41, 0x12}, LoopPingPong, 100, 10, 20, 16},
        {"loop length 0 turns the loop off", {100, 10, 0, 0x01}, LoopNone, 100, 0, 100, 8},
        {"16-bit loop of one byte is none", {100, 10, 1, 0x11}, LoopNone, 50, 0, 50, 16},
        {"loop up to the last frame", {100, 60, 40, 0x01}, LoopForward, 100, 60, 40, 8},
    };
    for (const Case& c : cases) {
        SongHeader h;
        h.instruments = 1;
        ModuleBytes m = header(h);
        emptyPattern(m, 1);
        InstrumentDesc desc;
        desc.samples = {c.in};
        instrument(m, desc);
        SongPtr song = load(m);
        ASSERT_TRUE(song) << c.what;
        const Sample* s = song->instruments[0].samples[0];
        EXPECT_EQ(s->loopMode, c.loopMode) << c.what;
        EXPECT_EQ(s->length, c.length) << c.what;
        EXPECT_EQ(s->loopStart, c.loopStart) << c.what;
        EXPECT_EQ(s->loopLength, c.loopLength) << c.what;
        EXPECT_EQ(s->bits, 16) << c.what;   // 16 once loaded
        ASSERT_EQ(calls.size(), 1u) << c.what;
        // bits is the width in the stream, which the callback must be told, although the sample is
        // held as 16-bit afterwards.
        EXPECT_EQ(calls[0].bits, c.bits) << c.what;
        // The callback is asked for whole frames: the 201-byte sample has 100 of them and requests
        // 200 bytes.
        EXPECT_EQ(calls[0].lengthBytes, int(c.length * c.bits / 8)) << c.what;
        // The guard point after the loop, for the mixer's interpolation.
        const int16_t* d = s->data;
        // The guard sits at the loop end, not at the sample end. For a loop of 20 frames from 10
        // it replaces frame 30 of the 100: forward repeats frame 10, where playback continues, and
        // ping-pong repeats frame 29, where it turns round.
        if (s->loopMode == LoopForward)
            EXPECT_EQ(d[s->loopStart + s->loopLength], d[s->loopStart]) << c.what;
        else if (s->loopMode == LoopPingPong)
            EXPECT_EQ(d[s->loopStart + s->loopLength], d[s->loopStart + s->loopLength - 1]) << c.what;
        else
            EXPECT_EQ(d[s->length], 0) << c.what;
        // Starts one past the length because a loop that ends with the sample has its guard at
        // d[length]. The buffer therefore has to extend at least eight frames beyond the sample.
        for (uint32_t i = s->length + 1; i < s->length + 8; ++i) EXPECT_EQ(d[i], 0) << c.what;
    }
}

TEST(Loader, CallbackOutputBecomesSampleData)
{
    SongHeader h;
    h.instruments = 2;
    ModuleBytes m = header(h);
    emptyPattern(m, 1);
    InstrumentDesc a;
    a.samples = {SampleDesc{8, 0, 0, 0x10}, SampleDesc{0}, SampleDesc{6, 0, 0, 0x00}};
    instrument(m, a);
    InstrumentDesc b;
    b.samples = {SampleDesc{4, 0, 0, 0x10}};
    instrument(m, b);
    SongPtr song = load(m);
    ASSERT_TRUE(song);
    // One call per sample of non-zero length, in stream order.
    ASSERT_EQ(calls.size(), 3u);
    // The third sample keeps index 2: the empty one before it is skipped without a call, but it
    // still uses up its number.
    const CallbackCall expected[] = {{8, 16, 0, 0}, {6, 8, 0, 2}, {4, 16, 1, 0}};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(calls[i].lengthBytes == expected[i].lengthBytes && calls[i].bits == expected[i].bits &&
                    calls[i].instrument == expected[i].instrument && calls[i].sample == expected[i].sample)
            << "call " << i;
    const Instrument& i0 = song->instruments[0];
    // 16-bit callback data are taken as they are: no delta decoding.
    const int16_t s0[] = {100, 200, 300, 400};
    // Were these summed as deltas, they would read 100, 300, 600, 1000.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(i0.samples[0]->data[i], s0[i]);
    // A sample of length 0 has no data.
    EXPECT_EQ(i0.samples[1]->length, 0u);
    EXPECT_EQ(i0.samples[1]->data, nullptr);
    // 8-bit bytes times 256.
    const int16_t s2[] = {-512, -256, 0, 256, 512, 768};
    // recordingCallback wrote the bytes -2 to 3.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(i0.samples[2]->data[i], s2[i]);
}

TEST(Loader, StreamSampleDataIsDeltaDecoded)
{
    SongHeader h;
    h.instruments = 1;
    ModuleBytes m = header(h);
    emptyPattern(m, 1);
    InstrumentDesc a;
    a.samples = {SampleDesc{5, 0, 0, 0x00}, SampleDesc{8, 2, 6, 0x11}};
    instrument(m, a);
    // The data of both samples follow both headers, in sample order. The running 8-bit sums are 1,
    // 2, -1, 126 and -3; the wrap must happen in 8 bits, before the scaling by 256.
    m.raw({1, 1, 0xFD, 127, 127});                        // 8-bit deltas
    // The last sum is 30767 + 32767 = 63534, which wraps to -2002 in 16 bits.
    m.u16(1000).u16(uint16_t(-3000)).u16(32767).u16(32767);   // 16-bit deltas
    SongPtr song = load(m, nullptr);
    ASSERT_TRUE(song);
    const Instrument& i0 = song->instruments[0];
    const int16_t eight[] = {256, 512, -256, 32256, -768};   // 8-bit sums wrap: 253 is -3
    for (int i = 0; i < 5; ++i) EXPECT_EQ(i0.samples[0]->data[i], eight[i]) << i;
    const int16_t sixteen[] = {1000, -2000, 30767, -2002};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(i0.samples[1]->data[i], sixteen[i]) << i;
    EXPECT_EQ(i0.samples[1]->data[4], i0.samples[1]->data[1]);   // forward loop guard after frames 1..3
}

TEST(Loader, RejectsStreamsBeyondThePlayersLimits)
{
    struct Case {
        const char* what;
        ModuleBytes stream;
        bool loads;
    };
    // Builds a one-pattern stream around the single thing a case varies. The header is taken by
    // value, so setting its instrument count leaves the shared headers below unchanged.
    auto withHeader = [](SongHeader h, std::vector<uint8_t> cells, std::vector<InstrumentDesc> instruments) {
        h.instruments = uint16_t(instruments.size());
        ModuleBytes m = header(h);
        // cells holds the bytes of one cell, packed or unpacked, so it counts as one of the 64 per
        // channel however many bytes it has.
        m.raw(cells).fill(size_t(h.channels) * 64 - (cells.empty() ? 0 : 1), 0x80);   // cells: at most one
        for (const InstrumentDesc& i : instruments) instrument(m, i);
        return m;
    };
    SongHeader plain;
    SongHeader channels32, channels33, orders256, orders257, noLinear, otherFlags;
    channels32.channels = 32;
    channels33.channels = 33;
    orders256.orders.assign(256, 0);
    orders257.orders.assign(257, 0);
    noLinear.flags = 0;
    // Bit 0 is the linear-frequency flag the loader insists on; the second bit must not make it
    // refuse.
    otherFlags.flags = 0x0003;
    auto samples = [](std::vector<SampleDesc> s) {
        InstrumentDesc i;
        i.samples = s;
        return i;
    };
    const std::vector<SampleDesc> sixteen(16, SampleDesc{2});
    const std::vector<SampleDesc> seventeen(17, SampleDesc{2});
    // Most limits appear with the last value accepted and the first refused. The loops miss by one
    // frame: 61 + 40 is 101 of 100, and the 16-bit one is 50 + 51. The start 0xFFFFFFF0 plus 0x20
    // wraps to 0x10 in 32 bits, so a check that only adds the two would let it through. In the
    // last case the first sample uses up the whole frame allowance and the second needs one more.
    const Case cases[] = {
        {"32 channels", withHeader(channels32, {}, {}), true},
        {"33 channels", withHeader(channels33, {}, {}), false},
        {"256 order entries", withHeader(orders256, {}, {}), true},
        {"257 order entries", withHeader(orders257, {}, {}), false},
        {"no linear-frequency flag", withHeader(noLinear, {}, {}), false},
        {"other flag bits beside it", withHeader(otherFlags, {}, {}), true},
        {"note 96", withHeader(plain, {0x81, 96}, {}), true},
        {"note 255 stays a key-off", withHeader(plain, {0x81, 255}, {}), true},
        {"packed note 98", withHeader(plain, {0x81, 98}, {}), false},
        {"unpacked note 98", withHeader(plain, {98, 0, 0, 0, 0}, {}), false},
        {"packed note 254", withHeader(plain, {0x81, 254}, {}), false},
        {"16 samples", withHeader(plain, {}, {samples(sixteen)}), true},
        {"17 samples", withHeader(plain, {}, {samples(seventeen)}), false},
        {"17 samples in the last instrument", withHeader(plain, {}, {samples(sixteen), samples(seventeen)}), false},
        {"forward loop past the end", withHeader(plain, {}, {samples({SampleDesc{100, 61, 40, 0x01}})}), false},
        {"ping-pong loop past the end", withHeader(plain, {}, {samples({SampleDesc{200, 100, 102, 0x12}})}), false},
        {"loop start past the end", withHeader(plain, {}, {samples({SampleDesc{100, 0xFFFFFFF0, 0x20, 0x01}})}), false},
        {"more sample frames than the song may hold",
         withHeader(plain, {}, {samples({SampleDesc{MaxSongFrames, 0, 0, 0x00}, SampleDesc{2}})}), false},
    };
    for (const Case& c : cases) {
        SongPtr song = load(c.stream);
        EXPECT_EQ(song != nullptr, c.loads) << c.what;
    }
}

TEST(Loader, EveryStreamThatEndsEarlyFails)
{
    // A complete small song: every prefix of it must fail, with and without a callback.
    SongHeader h;
    h.channels = 1;
    h.patterns = 1;
    h.instruments = 3;
    h.orders = {0, 2};
    ModuleBytes withCallback = header(h);
    // Two cells, one packed and one unpacked, so that cuts also fall inside both forms.
    withCallback.raw({0x83, 49, 1, 60, 2, 3, 4, 5}).fill(62, 0x80);
    // Copied before any instrument is added: the two streams share header and pattern and differ
    // only in whether sample data follow the sample headers.
    ModuleBytes withStream = withCallback;
    InstrumentDesc a, b;
    a.samples = {SampleDesc{4, 0, 0, 0x10}, SampleDesc{3, 1, 1, 0x01}};
    b.samples = {};
    instrument(withCallback, a);
    withCallback.u16(0).fill(234, 0);
    instrument(withCallback, a);
    instrument(withStream, a);
    // Four bytes for the 16-bit sample and three for the 8-bit one.
    withStream.raw({1, 0, 2, 0, 1, 2, 3});
    withStream.u16(0).fill(234, 0);
    instrument(withStream, a);
    withStream.raw({9, 0, 8, 0, 7, 6, 5});

    // The complete streams have to load first, or the failures below would prove nothing about the
    // cuts.
    ASSERT_TRUE(load(withCallback));
    ASSERT_TRUE(load(withStream, nullptr));
    // Runs from an empty stream to one that lacks just its last byte, so each read of the loader
    // is cut short at some point.
    for (size_t cut = 0; cut < withCallback.bytes.size(); ++cut) {
        ModuleBytes part;
        part.bytes.assign(withCallback.bytes.begin(), withCallback.bytes.begin() + long(cut));
        ASSERT_FALSE(load(part)) << "cut at " << cut;
    }
    for (size_t cut = 0; cut < withStream.bytes.size(); ++cut) {
        ModuleBytes part;
        part.bytes.assign(withStream.bytes.begin(), withStream.bytes.begin() + long(cut));
        ASSERT_FALSE(load(part, nullptr)) << "cut at " << cut;
    }
}

TEST(Loader, BytesAfterTheLastInstrumentAreNotRead)
{
    SongHeader h;
    ModuleBytes m = header(h);
    emptyPattern(m, 1);
    m.fill(100, 0xFF);
    EXPECT_TRUE(load(m));
}

TEST(Loader, NeedsItsFileCallbacks)
{
    setFileCallbacks(nullptr, nullptr, nullptr, nullptr);
    // The loader must notice the missing callbacks and return null before it calls one.
    EXPECT_EQ(loadSong(nullptr), nullptr);
    // The callbacks are global and stay set after the test, so the usual ones are put back.
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
}

namespace {
// The memory file's calls, recorded: a read is its length, a seek minus one
// million plus its offset (origin 1, relative, is the only one the loader uses).
std::vector<int> fileCalls;
int recordedRead(void* buffer, int length, void* handle)
{
    fileCalls.push_back(length);
    return memoryFileRead(buffer, length, handle);
}
int recordedSeek(void* handle, int offset, uint8_t origin)
{
    // Read lengths are never negative, so one list can hold both kinds of call in their order. A
    // seek back by 139 is stored as -1000139, and any origin other than 1 as -2000000, which no
    // expected value matches.
    fileCalls.push_back(origin == 1 ? offset - 1000000 : -2000000);
    return memoryFileSeek(handle, offset, origin);
}
}

TEST(Loader, LaterPatternPassesSeekBackAndReadThePatternInOneCall)
{
    SongHeader h;
    h.channels = 2;
    ModuleBytes m = header(h);
    m.raw({0x83, 49, 1}).raw({48, 2, 0x40, 0x0C, 0x20}).fill(62, 0x80);   // channel 0
    m.fill(63, 0x80).raw({0x9F, 96, 128, 0x10, 0x0A, 0xFF});              // channel 1
    // The bytes of both channels, 139 in all, which is the distance a later pass has to go back.
    const int patternBytes = 3 + 5 + 62 + 63 + 6;
    setMemoryFileSource(m.bytes.data(), int(m.bytes.size()));
    // loadSong is called directly here so that the recording read and seek are the ones in place
    // during the load.
    setFileCallbacks(memoryFileOpen, memoryFileClose, recordedRead, recordedSeek);
    fileCalls.clear();
    SongPtr song(loadSong(nullptr));
    setMemoryFileSource(nullptr, 0);
    ASSERT_TRUE(song);
    EXPECT_TRUE(cellIs(cell(song.get(), 0, 0, 0), {49, 1, 0, 0, 0}));
    EXPECT_TRUE(cellIs(cell(song.get(), 0, 1, 0), {48, 2, 0x40, 0x0C, 0x20}));
    EXPECT_TRUE(cellIs(cell(song.get(), 0, 63, 1), {96, 128, 0x10, 0x0A, 0xFF}));

    // After the first pass, every one of the other 63 is a seek back over the
    // pattern and one read of all of it.
    std::vector<int> tail(fileCalls.end() - 2 * 63, fileCalls.end());
    // The passes are the last calls in the log because the song has no instruments to read after
    // its pattern. Each takes two entries, the seek at an even index and its read right behind it.
    for (int pass = 0; pass < 63; ++pass) {
        EXPECT_EQ(tail[size_t(2 * pass)], -patternBytes - 1000000) << "pass " << pass + 1;
        EXPECT_EQ(tail[size_t(2 * pass) + 1], patternBytes) << "pass " << pass + 1;
    }
    int seeks = 0;
    // Counts every seek that does not move forward, including those with another origin. A total
    // of 63 means the first pass needed none.
    for (int call : fileCalls) seeks += call <= -1000000;
    EXPECT_EQ(seeks, 63);
}
