// The sequencer tick by tick over songs built in code: tempo, the row and
// tick effects, volume column, key-off, retrigger into the partner slot, and
// the order table's wrap.
#include "row_three.h"
#include "song_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

PatternCell cell(uint8_t note, uint8_t instrument, uint8_t volume = 0, uint8_t effect = 0, uint8_t parameter = 0)
{
    return PatternCell{note, instrument, volume, effect, parameter};
}

// One instrument with one long constant sample, relative note 0: note 49 plays at 8363 Hz.
TestSong oneInstrument(int channels = 2, int speed = 3, int16_t value = 8000)
{
    TestSong desc;
    desc.channels = channels;
    desc.speed = speed;
    desc.instruments.push_back({{constantSample(20000, value)}, {}, 0});
    return desc;
}

}  // namespace

TEST(SetBpm, TickLengths)
{
    const struct {
        int bpm;
        int tickFrames;
    } cases[] = {{125, 882}, {130, 848}, {32, 3445}, {255, 432},
                 // A tempo of 0 (a header may say so) would make the tick length
                 // infinite, and its conversion to int undefined: a very long tick.
                 {0, 1000000000}};
    PlayingSong playing(oneInstrument());
    for (const auto& c : cases) {
        setBpm(playing.song, c.bpm);
        EXPECT_EQ(playing.song->bpm, c.bpm);
        EXPECT_EQ(playing.song->tickFrames, c.tickFrames) << "bpm " << c.bpm;
    }
}

TEST(Sequencer, SongOfSixteenChannelsRowThreeOfItsFirstPattern)
{
    // Channel 7: pan 0x50 by effect 8 on row 0, then note 53, instrument 4, volume byte 0x22 on row 3.
    TestSong desc;
    desc.channels = 16;
    desc.speed = 3;
    desc.bpm = 130;
    for (int i = 0; i < 4; ++i) {
        TestSample s = constantSample(4000, 1000);
        s.finetune = -28;
        s.relativeNote = 29;
        desc.instruments.push_back({{s}, {}, 0});
    }
    desc.cells = {{0, 0, 7, cell(0, 0, 0, 8, 0x50)}, {0, 3, 7, cell(53, 4, 0x22)}};
    PlayingSong playing(desc);
    expectRowThreeStartsThePadEchoOnSlotSeven(playing.song, [] { EXPECT_EQ(linearFrequency(2510, 0), 55552); });
}

TEST(Sequencer, RetriggerMovesTheSoundingNoteToThePartnerSlot)
{
    TestSong desc = oneInstrument(2, 1);
    desc.cells = {{0, 0, 0, cell(49, 1)}, {0, 1, 0, cell(49, 0)}, {0, 2, 0, cell(49, 0)}};
    PlayingSong playing(desc);
    float mix[2 * 256] = {};

    playing.ticks(1);
    ASSERT_EQ(channels[0].voice, &voices[0]);
    EXPECT_EQ(voices[0].leftVolume, 63);
    EXPECT_EQ(voices[0].rightVolume, 63);
    mixVoices(mix, 256);   // past the fade-in
    EXPECT_EQ(voices[0].leftLevel, 63 * 256);

    playing.ticks(1);
    ASSERT_EQ(channels[0].voice, &voices[32]);
    EXPECT_EQ(voices[32].index, 32);
    EXPECT_EQ(voices[32].position, 0u);
    EXPECT_EQ(voices[32].leftLevel, 0);
    EXPECT_NE(voices[0].sample, nullptr) << "the old note plays on while it fades";
    EXPECT_EQ(voices[0].leftVolume, 0);
    EXPECT_EQ(voices[0].rightVolume, 0);

    // Over 128 frames one fades out as the other fades in: their sum stays put.
    std::fill(std::begin(mix), std::end(mix), 0.0f);
    mixVoices(mix, 64);
    EXPECT_GT(voices[0].leftLevel, 0);
    EXPECT_LT(voices[0].leftLevel, 63 * 256);
    EXPECT_GT(voices[32].leftLevel, 0);
    mixVoices(mix + 128, 64);
    EXPECT_EQ(voices[0].leftLevel, 0);
    EXPECT_EQ(voices[0].rampFramesLeft, 0);
    EXPECT_EQ(voices[32].leftLevel, 63 * 256);
    const float full = 8000.0f * 63.0f / 255.0f;
    for (int j = 0; j < 128; ++j) {
        EXPECT_NEAR(mix[2 * j], full, 0.05f) << "frame " << j;
        EXPECT_NEAR(mix[2 * j + 1], full, 0.05f) << "frame " << j;
    }

    playing.ticks(1);
    EXPECT_EQ(channels[0].voice, &voices[0]) << "slot 32's partner is slot 0";
    EXPECT_NE(voices[32].sample, nullptr);
}

TEST(Sequencer, KeyOff)
{
    const struct {
        const char* name;
        PatternCell rows[3];
        int volumeAfter;   // the channel's voice after the last row
    } cases[] = {
        {"key-off note", {cell(49, 1), cell(255, 0), cell(0, 0)}, 0},
        {"key-off effect", {cell(49, 1), cell(0, 0, 0, 0x14, 0x33), cell(0, 0)}, 0},
        {"key-off with an instrument", {cell(49, 1), cell(255, 1), cell(0, 0)}, 0},
        {"note without instrument after key-off", {cell(49, 1), cell(255, 0), cell(49, 0)}, 0},
        {"note with instrument after key-off", {cell(49, 1), cell(255, 0), cell(49, 1)}, 127},
        {"note on a channel that never had an instrument", {cell(49, 0), cell(0, 0), cell(0, 0)}, 0},
    };
    for (const auto& c : cases) {
        TestSong desc = oneInstrument(1, 1);
        for (int r = 0; r < 3; ++r) desc.cells.push_back({0, r, 0, c.rows[r]});
        PlayingSong playing(desc);
        playing.ticks(3);
        const Voice& v = *channels[0].voice;
        EXPECT_EQ(v.volume, c.volumeAfter) << c.name;
        float mix[2 * 512] = {};
        mixVoices(mix, 512);
        if (c.volumeAfter == 0) {
            // Ramped out within 128 frames, then exact silence.
            for (int j = 128; j < 512; ++j) ASSERT_EQ(mix[2 * j], 0.0f) << c.name << " frame " << j;
        } else {
            EXPECT_GT(mix[2 * 511], 1000.0f) << c.name;
        }
    }
}

TEST(Sequencer, FadeoutAfterKeyOffLowersTheFadeEveryTick)
{
    TestSong desc = oneInstrument(1, 3);
    desc.instruments[0].fadeout = 10000;
    desc.cells = {{0, 0, 0, cell(49, 1)}, {0, 1, 0, cell(255, 0)}};
    PlayingSong playing(desc);
    playing.ticks(4);
    EXPECT_EQ(channels[0].fade, 65536 - 10000);
    playing.ticks(2);
    EXPECT_EQ(channels[0].fade, 65536 - 30000);
    playing.ticks(6);
    EXPECT_EQ(channels[0].fade, 0) << "never below 0";
}

TEST(Sequencer, SpeedAndTempoEffect)
{
    const struct {
        uint8_t parameter;
        int speed;
        int bpm;
        int tickFrames;
    } cases[] = {{0x00, 0, 125, 882}, {0x1F, 31, 125, 882}, {0x20, 3, 32, 3445}, {0x80, 3, 128, 861}};
    for (const auto& c : cases) {
        TestSong desc = oneInstrument(1, 3);
        desc.cells = {{0, 0, 0, cell(0, 0, 0, 0x0F, c.parameter)}};
        PlayingSong playing(desc);
        playing.ticks(1);
        EXPECT_EQ(playing.song->speed, c.speed) << int(c.parameter);
        EXPECT_EQ(playing.song->bpm, c.bpm) << int(c.parameter);
        EXPECT_EQ(playing.song->tickFrames, c.tickFrames) << int(c.parameter);
    }

    // Speed 0: every tick is a row tick.
    TestSong desc = oneInstrument(1, 3);
    desc.cells = {{0, 0, 0, cell(0, 0, 0, 0x0F, 0)}};
    PlayingSong playing(desc);
    playing.ticks(4);
    EXPECT_EQ(playing.song->row, 3);
    EXPECT_EQ(playing.song->tick, 0);
}

TEST(Sequencer, Arpeggio037)
{
    TestSong desc = oneInstrument(1, 3);
    desc.cells = {{0, 0, 0, cell(49, 1, 0, 0x00, 0x37)}};
    PlayingSong playing(desc);
    // The note, +3 and +7 semitones, then the next row's plain note again.
    const int64_t frequencies[] = {8363, 9945, 12530, 8363};
    const int offsets[] = {0, 192, 448, 0};
    for (int t = 0; t < 4; ++t) {
        playing.ticks(1);
        EXPECT_EQ(channels[0].pitchOffset, offsets[t]) << "tick " << t;
        EXPECT_EQ(voices[0].step, stepFor(frequencies[t])) << "tick " << t;
    }
}

TEST(Sequencer, VolumeColumnOverARow)
{
    const struct {
        uint8_t volumeByte;
        uint8_t sampleVolume;
        int sampleOrPan;   // the sample's panning
        bool pan;          // check the channel's pan instead of its volume
        int afterTick[3];
    } cases[] = {
        {0x65, 40, 128, false, {35, 30, 25}},   // slide down on every tick of the row
        {0x85, 40, 128, false, {35, 35, 35}},   // fine slide: the row tick only
        {0x75, 60, 128, false, {64, 64, 64}},   // never above 64
        {0x63, 4, 128, false, {1, 0, 0}},       // never below 0
        {0x95, 40, 128, false, {45, 45, 45}},
        {0x30, 40, 128, false, {32, 32, 32}},   // set volume 0x30 - 16
        {0x55, 40, 128, false, {40, 40, 40}},   // above 0x50: nothing
        {0xC4, 40, 128, true, {64, 64, 64}},    // set panning 4 x 16
        {0xD2, 40, 10, true, {8, 6, 4}},
        {0xE3, 40, 250, true, {253, 256, 259}}, // carried past 255, clamped only on the voice
    };
    for (const auto& c : cases) {
        TestSong desc = oneInstrument(1, 3);
        desc.instruments[0].samples[0].volume = c.sampleVolume;
        desc.instruments[0].samples[0].panning = c.sampleOrPan;
        desc.cells = {{0, 0, 0, cell(49, 1, c.volumeByte)}};
        PlayingSong playing(desc);
        for (int t = 0; t < 3; ++t) {
            playing.ticks(1);
            EXPECT_EQ(c.pan ? channels[0].pan : channels[0].volume, c.afterTick[t])
                << std::hex << int(c.volumeByte) << " tick " << t;
        }
        if (c.pan) {
            EXPECT_LE(voices[0].pan, 255);
        }
    }
}

TEST(Sequencer, TonePortamentoKeepsTheSoundingVoice)
{
    TestSong desc = oneInstrument(1, 1);
    desc.cells = {{0, 0, 0, cell(49, 1)}, {0, 1, 0, cell(61, 0, 0xF3)}, {0, 2, 0, cell(73, 0, 0, 0x03, 0x10)}};
    PlayingSong playing(desc);
    playing.ticks(1);
    float mix[2 * 100] = {};
    mixVoices(mix, 100);
    const uint64_t position = voices[0].position;

    // Volume column Fx: no trigger, the new note's pitch at once.
    playing.ticks(1);
    EXPECT_EQ(channels[0].voice, &voices[0]);
    EXPECT_EQ(voices[0].position, position);
    EXPECT_EQ(voices[0].step, stepFor(16726)) << "an octave up";

    // Effect 3: the note still triggers, on the channel's own pitch.
    playing.ticks(1);
    EXPECT_EQ(channels[0].voice, &voices[32]);
    EXPECT_EQ(voices[32].position, 0u);
    EXPECT_EQ(channels[0].targetPeriod, 4608 - 24 * 64);
    EXPECT_EQ(channels[0].period, 4608 - 12 * 64) << "kept from the previous row";
    EXPECT_EQ(voices[32].step, stepFor(16726));
}

TEST(Sequencer, PortamentoWithAnInstrumentStillResetsVolumeAndPan)
{
    // Effect 5 as effect 3: the cell's instrument 2 and note 61 change
    // neither the instrument nor the pitch, but the instrument resets the
    // channel's volume and pan from the sample it finds, instrument 1's.
    TestSong desc = oneInstrument(1, 1);
    desc.instruments[0].samples[0].panning = 200;
    desc.instruments.push_back({{constantSample(100, 1)}, {}, 0});
    desc.instruments[1].samples[0].volume = 10;
    desc.cells = {{0, 0, 0, cell(49, 1)}, {0, 1, 0, cell(0, 0, 0x20, 0x08, 0x10)}, {0, 2, 0, cell(61, 2, 0, 0x05, 0)}};
    PlayingSong playing(desc);
    playing.ticks(2);
    EXPECT_EQ(channels[0].volume, 16);
    EXPECT_EQ(channels[0].pan, 0x10);
    playing.ticks(1);
    EXPECT_EQ(channels[0].instrument, 0);
    EXPECT_EQ(channels[0].period, 4608);
    EXPECT_EQ(channels[0].targetPeriod, 4608 - 12 * 64);
    EXPECT_EQ(channels[0].volume, 64);
    EXPECT_EQ(channels[0].pan, 200);
    EXPECT_EQ(channels[0].voice->sample, playing.song->instruments[0].samples[0]) << "retriggered, same sample";
    EXPECT_EQ(channels[0].voice->position, 0u);
}

TEST(Sequencer, LookupsThatFindNothingPlayTheEmptySample)
{
    // Instrument 5 of 1, and a sample map entry of 16.
    for (int variant = 0; variant < 2; ++variant) {
        TestSong desc = oneInstrument(1, 1);
        desc.instruments[0].sampleMap.assign(96, 0);
        desc.instruments[0].sampleMap[60] = 16;
        desc.cells = {{0, 0, 0, cell(49, 1)}, {0, 1, 0, variant == 0 ? cell(49, 5) : cell(61, 1)}};
        PlayingSong playing(desc);
        playing.ticks(2);
        EXPECT_EQ(channels[0].voice->sample, &emptySample) << variant;
        float mix[2 * 256] = {};
        mixVoices(mix, 256);
        EXPECT_EQ(channels[0].voice->sample, nullptr) << "stopped in its first run";
        EXPECT_EQ(voices[0].leftLevel, 0) << "the previous note faded out";
        EXPECT_EQ(mix[2 * 255], 0.0f);
    }
}

TEST(Sequencer, TheOrderTableStartsAgainKeepingSpeedAndTempo)
{
    TestSong desc = oneInstrument(1, 1);
    desc.orders = {0, 1};
    desc.patterns = 2;
    desc.cells = {{1, 63, 0, cell(0, 0, 0, 0x0F, 2)}, {1, 62, 0, cell(0, 0, 0, 0x0F, 0x40)}};
    PlayingSong playing(desc);
    playing.ticks(64);
    EXPECT_EQ(playing.song->orderPos, 0);
    EXPECT_EQ(playing.song->row, 63);
    playing.ticks(64);
    EXPECT_EQ(playing.song->orderPos, 1);
    EXPECT_EQ(playing.song->row, 63);
    EXPECT_EQ(playing.song->speed, 2);
    EXPECT_EQ(playing.song->bpm, 64);
    playing.ticks(2);
    EXPECT_EQ(playing.song->orderPos, 0);
    EXPECT_EQ(playing.song->row, 0);
    EXPECT_EQ(playing.song->speed, 2);
    EXPECT_EQ(playing.song->bpm, 64);
}

TEST(Sequencer, EveryRowReappliesVolumeAndPitch)
{
    TestSong desc = oneInstrument(1, 1);
    desc.cells = {{0, 0, 0, cell(49, 1)}};
    PlayingSong playing(desc);
    playing.ticks(1);
    float mix[2 * 256] = {};
    mixVoices(mix, 256);
    // Something else disturbed the voice: the next empty row puts volume and pitch back.
    voices[0].leftVolume = 5;
    voices[0].step = 1;
    playing.ticks(1);
    EXPECT_TRUE(channels[0].updates.volume && channels[0].updates.frequency);
    EXPECT_EQ(voices[0].leftVolume, 63);
    EXPECT_EQ(voices[0].step, stepFor(8363));
    mixVoices(mix, 16);
    EXPECT_EQ(voices[0].rampFramesLeft, 0) << "no change, no ramp";
}

TEST(Sequencer, TheStepFollowsTheSampleRate)
{
    // The same note at one rate after another: each play takes its own rate's step.
    TestSong desc = oneInstrument(1, 1);
    desc.cells = {{0, 0, 0, cell(49, 1)}};
    for (const int rate : {44100, 22050, 22050, 48000, 44100}) {
        PlayingSong playing(desc, rate);
        playing.ticks(2);
        EXPECT_EQ(voices[0].step, stepFor(8363, rate)) << rate;
    }
}
