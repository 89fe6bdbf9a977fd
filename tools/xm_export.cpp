// The song as a standard Extended Module file: the usual 60-byte head and
// 276-byte header, patterns row-major in the usual packed cells, and
// instruments with their samples as 16-bit delta-coded data. The player's
// panning runs the other way round from the format's (255 is left here), and
// the data are written as they stand, so other players pan it mirrored.
#include "music/music.h"
#include "tools/tool.h"

#include <cstdio>
#include <cstring>

namespace {

// Serialises a loaded song by appending little-endian fields to one byte vector through Writer.
// exportXm writes the file header and order table, then the patterns, then the instruments, each
// with its sample headers and data. Nothing is patched afterwards, so a size that precedes its
// data must be known before it is written.
struct Writer {
    std::vector<uint8_t>* out;
    void u8(int v) { out->push_back(uint8_t(v)); }
    void u16(int v) { u8(v & 255); u8((v >> 8) & 255); }
    void u32(uint32_t v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
    // Writes exactly `width` bytes: longer text is cut and shorter text is filled with zeros, with
    // no terminator added when it fits exactly.
    void text(const char* s, size_t width)
    {
        const size_t n = std::strlen(s);
        for (size_t i = 0; i < width; ++i) u8(i < n ? s[i] : 0);
    }
    void bytes(const uint8_t* b, size_t n) { out->insert(out->end(), b, b + n); }
};

void writeCell(Writer& w, const PatternCell& c)
{
    const uint8_t note = c.note == NoteKeyOff ? SongKeyOff : c.note;
    const uint8_t fields[5] = {note, c.instrument, c.volume, c.effect, c.parameter};
    uint8_t mask = 0;
    for (int i = 0; i < 5; ++i)
        if (fields[i]) mask |= uint8_t(1 << i);
    // A full cell goes out as five plain bytes, but only while the note's top bit is clear, since
    // that bit marks a mask byte. Otherwise the mask comes first: note 49 with instrument 1 and
    // nothing else gives 0x83, 49, 1, and an empty cell is the single byte 0x80.
    if (mask == 31 && note < 0x80) {
        w.bytes(fields, 5);
        return;
    }
    w.u8(0x80 | mask);
    for (int i = 0; i < 5; ++i)
        if (fields[i]) w.u8(fields[i]);
}

void writePattern(Writer& w, const Song* song, const Pattern& pattern)
{
    // Packed into a buffer of its own because the pattern header states the packed size ahead of
    // the cells.
    std::vector<uint8_t> packed;
    Writer p{&packed};
    const int rows = pattern.rows > 0 ? pattern.rows : 64;
    const PatternCell empty{};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < song->channelCount; ++c)
            writeCell(p, pattern.cells && r < pattern.rows ? pattern.cells[r * song->channelCount + c] : empty);
    w.u32(9);   // pattern header length
    w.u8(0);    // packing type
    w.u16(rows);
    w.u16(int(packed.size()));
    w.bytes(packed.data(), packed.size());
}

void writeInstrument(Writer& w, const Instrument& in, int number)
{
    char name[23];
    std::snprintf(name, sizeof name, "instrument %d", number);
    const int count = in.sampleCount;
    // The header's own length: 29 bytes up to the sample count, and 263 with the sample header
    // size, map, envelopes, settings, fadeout and 22 reserved bytes.
    w.u32(count > 0 ? 263 : 29);
    w.text(name, 22);
    w.u8(0);
    w.u16(count);
    if (count == 0) return;
    w.u32(40);   // sample header size
    w.bytes(in.sampleMap, 96);
    w.bytes(in.volumeEnvelope, 48);
    w.bytes(in.panningEnvelope, 48);
    const uint8_t settings[14] = {in.volumePointCount, in.panningPointCount, in.volumeSustain, in.volumeLoopStart,
                                  in.volumeLoopEnd,    in.panningSustain,    in.panningLoopStart, in.panningLoopEnd,
                                  in.volumeType,       in.panningType,       in.vibratoType,      in.vibratoSweep,
                                  in.vibratoDepth,     in.vibratoRate};
    w.bytes(settings, 14);
    w.u16(in.fadeout >> 1);   // the loader doubled it
    w.text("", 22);

    for (int j = 0; j < count; ++j) {
        const Sample& s = *in.samples[j];
        const bool looped = s.loopMode == LoopForward || s.loopMode == LoopPingPong;
        // Lengths and loop points count 16-bit points in the player but bytes in the file, so 100
        // points are written as 200.
        w.u32(s.length * 2);
        w.u32(looped ? s.loopStart * 2 : 0);
        w.u32(looped ? s.loopLength * 2 : 0);
        w.u8(s.volume);
        w.u8(uint8_t(s.finetune));
        // 0x10 marks 16-bit data and the low bits give the loop, so a forward loop is 0x11 and a
        // ping-pong loop 0x12.
        w.u8(0x10 | (s.loopMode == LoopForward ? 1 : s.loopMode == LoopPingPong ? 2 : 0));
        w.u8(s.panning & 255);
        w.u8(uint8_t(s.relativeNote));
        w.u8(0);
        w.text("", 22);
    }
    // A second pass, because the format puts all of an instrument's sample headers before the
    // first sample's data.
    for (int j = 0; j < count; ++j) {
        const Sample& s = *in.samples[j];
        // Each sample's deltas start again from 0: points 100, 150, 120 become 100, 50, -30.
        // Differences wrap at 16 bits, which a decoder adding them in 16 bits undoes.
        int16_t previous = 0;
        for (uint32_t i = 0; i < s.length && s.data; ++i) {
            w.u16(uint16_t(s.data[i] - previous));
            previous = s.data[i];
        }
    }
}

}  // namespace

void exportXm(const Song* song, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    Writer w{bytes};
    w.text("Extended Module: ", 17);
    w.text("Selvatrix / Brevinor", 20);
    w.u8(0x1A);
    w.text("selvatrix-tool", 20);
    w.u16(0x0104);
    // Counted from this field itself: 4 bytes, eight 16-bit fields and the 256-byte order table.
    w.u32(276);
    w.u16(song->songLength);
    w.u16(0);   // restart position
    w.u16(song->channelCount);
    w.u16(song->patternSlots);
    w.u16(song->instrumentCount);
    w.u16(song->flags & SongFlagLinear);
    w.u16(song->defaultSpeed);
    w.u16(song->defaultBpm);
    w.bytes(song->orders, 256);
    for (int p = 0; p < song->patternSlots; ++p) writePattern(w, song, song->patterns[p]);
    for (int i = 0; i < song->instrumentCount; ++i) writeInstrument(w, song->instruments[i], i + 1);
}
