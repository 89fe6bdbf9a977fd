// The song stream: 16-bit header, order table, channel-major patterns coded
// as XM cells, then instrument records without sample data.
#include "tools/contentc/song_module.h"

#include <cstdio>

namespace {

// Bit i of the mask stands for field i, and zero fields are left out, so the reader must restore
// them as zero. Note 49 with instrument 1 and nothing else gives mask 3 and three bytes:
// SongCellPacked | 3, 49, 1. decodeSong tells the two forms apart by the SongCellPacked bit of the
// first byte, so the note of a plain cell must have that bit clear.
void writeCell(ByteWriter& out, const SongCell& cell)
{
    const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.parameter};
    int mask = 0;
    for (int i = 0; i < 5; ++i)
        if (fields[i]) mask |= 1 << i;
    // All five present: the plain form is a byte shorter (the note, < 128, leads).
    if (mask == 31) {
        for (uint8_t f : fields) out.u8(f);
        return;
    }
    // An empty cell has mask 0 and comes down to this one byte.
    out.u8(SongCellPacked | unsigned(mask));
    for (int i = 0; i < 5; ++i)
        if (mask & (1 << i)) out.u8(fields[i]);
}

// A bounds-checked cursor. A read past the end yields 0 and sets overrun, which is not cleared
// again, so decodeSong can read a group of fields and test once afterwards. `at` stays at or below
// size, which keeps `size - at` from wrapping.
struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;
    bool overrun = false;

    uint32_t u8()
    {
        if (at >= size) {
            overrun = true;
            return 0;
        }
        return bytes[at++];
    }
    // Little-endian: bytes 34 12 (hex) give 0x1234. The low half is read in its own statement
    // because the operands of | have no fixed evaluation order.
    uint32_t u16() { uint32_t low = u8(); return low | u8() << 8; }
    uint32_t u32() { uint32_t low = u16(); return low | u16() << 16; }
    void skip(size_t n)
    {
        // Comparing with what is left avoids the sum at + n, which could wrap. A failed skip moves
        // to the end, so later reads overrun too.
        if (size - at < n) {
            overrun = true;
            at = size;
        } else {
            at += n;
        }
    }
};

std::string hex2(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v);
    return text;
}

}   // namespace

// Writes the fields in the order decodeSong reads them; change both together. Nothing is checked
// here: each pattern must hold SongRows * channels cells, and the counts must fit 16 bits.
std::vector<uint8_t> encodeSong(const SongModule& song)
{
    ByteWriter out;
    out.u16(uint32_t(song.orders.size()));
    out.u16(uint32_t(song.channels));
    out.u16(uint32_t(song.patterns.size()));
    out.u16(uint32_t(song.instruments.size()));
    out.u16(SongFlagLinear);   // the only frequency table the player knows
    out.u16(uint32_t(song.speed));
    out.u16(uint32_t(song.bpm));
    for (uint8_t order : song.orders) out.u8(order);

    // In memory a pattern lies row by row, in the stream channel by channel. With 4 channels, row
    // 2 of channel 1 is cells[9] but goes out at position SongRows + 2.
    for (const std::vector<SongCell>& cells : song.patterns)
        for (int c = 0; c < song.channels; ++c)
            for (int row = 0; row < SongRows; ++row) writeCell(out, cells[size_t(row * song.channels + c)]);

    for (const SongInstrument& instrument : song.instruments) {
        out.u16(uint32_t(instrument.samples.size()));
        // Without samples, a fixed run of zeros replaces the whole instrument body. The map and
        // fadeout are not written, so they come back as defaults.
        if (instrument.samples.empty()) {
            for (int i = 0; i < SongInstrumentHeaderBytes; ++i) out.u8(0);
            continue;
        }
        out.u32(SongSampleHeaderSize);
        out.raw(instrument.sampleMap, SongMapNotes);
        for (int i = 0; i < 2 * SongEnvelopeBytes + SongEnvelopeSettingBytes; ++i) out.u8(0);   // no envelopes
        out.u16(instrument.fadeout);
        for (int i = 0; i < SongInstrumentReservedBytes; ++i) out.u8(0);
        for (const SongSample& s : instrument.samples) {
            out.u32(s.lengthBytes);
            out.u32(s.loopStartBytes);
            out.u32(s.loopLengthBytes);
            out.u8(s.volume);
            // Signed values travel as two's complement bytes: a finetune of -16 is written as 240,
            // and the int8_t cast in decodeSong turns it back.
            out.u8(uint8_t(s.finetune));
            out.u8(s.type);
            out.u8(s.panning);
            out.u8(uint8_t(s.relativeNote));
        }
    }
    return out.bytes;
}

// Checks values as it reads and stops at the first fault with a message in *error; *song is then
// only partly filled and must not be used. Data that is dropped without failing the decode is
// mentioned in *notes.
bool decodeSong(const uint8_t* bytes, size_t size, SongModule* song, std::string* error,
                std::vector<std::string>* notes)
{
    *song = SongModule{};
    Reader in{bytes, size};
    const uint32_t length = in.u16();
    const uint32_t channels = in.u16();
    const uint32_t patterns = in.u16();
    const uint32_t instruments = in.u16();
    const uint32_t flags = in.u16();
    const uint32_t speed = in.u16();
    const uint32_t bpm = in.u16();
    // One test covers the seven reads above. It comes before the range checks, which would
    // otherwise blame the zeros of an overrun. The comma expression stores the message and then
    // yields false.
    if (in.overrun) return *error = "shorter than the 14-byte header", false;
    if (length < 1 || length > uint32_t(SongMaxOrders))
        return *error = std::to_string(length) + " order entries (the player takes 1 to 256)", false;
    if (channels < 1 || channels > uint32_t(SongMaxChannels))
        return *error = std::to_string(channels) + " channels (the player takes 1 to 32)", false;
    if (patterns > uint32_t(SongMaxPatterns)) return *error = std::to_string(patterns) + " stored patterns", false;
    if (instruments > uint32_t(SongMaxInstruments))
        return *error = std::to_string(instruments) + " instruments (cells name at most 128)", false;
    if (!(flags & SongFlagLinear)) return *error = "no linear-frequency flag: the player plays only linear songs", false;
    // encodeSong writes SongFlagLinear alone, so other bits would not survive a round trip.
    if (flags != SongFlagLinear)
        notes->push_back("header flags " + std::to_string(flags) + " kept as 1 (only bit 0 is read)");
    // The same split as in effect F: 0x1F = 31 is the highest speed, 0x20 = 32 the lowest tempo.
    if (speed < 1 || speed > 31 || bpm < 32 || bpm > 255)
        return *error = "speed " + std::to_string(speed) + " and BPM " + std::to_string(bpm) +
                        " outside 1..31 and 32..255", false;
    song->channels = int(channels);
    song->speed = int(speed);
    song->bpm = int(bpm);
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t pattern = in.u8();
        if (pattern >= patterns && !in.overrun)
            return *error = "order entry " + std::to_string(i) + " plays pattern " + std::to_string(pattern) +
                            ", which is not stored", false;
        song->orders.push_back(uint8_t(pattern));
    }

    for (uint32_t p = 0; p < patterns; ++p) {
        std::vector<SongCell> cells(size_t(SongRows) * channels);
        for (uint32_t k = 0; k < SongRows * channels; ++k) {
            // Starts at zero so that fields missing from a packed cell read as empty.
            uint8_t f[5] = {};
            const uint32_t b = in.u8();
            if (b & SongCellPacked) {
                for (int i = 0; i < 5; ++i)
                    if (b & (1u << i)) f[i] = uint8_t(in.u8());
            } else {
                // The byte already read is the note itself, so four more follow.
                f[0] = uint8_t(b);
                for (int i = 1; i < 5; ++i) f[i] = uint8_t(in.u8());
            }
            // Tested before the fields are judged, so a cut-off stream is reported as such and not
            // as a bad cell.
            if (in.overrun) return *error = "ends inside pattern " + std::to_string(p), false;
            // Undoes the channel-major order: k = SongRows + 2 is row 2 of channel 1.
            const uint32_t row = k % SongRows, channel = k / SongRows;
            const std::string where = "pattern " + std::to_string(p) + " row " + std::to_string(row) + " channel " +
                                      std::to_string(channel);
            if (f[0] == NoteKeyOff) f[0] = SongKeyOff;   // the loader's own key-off value
            if (f[0] > SongKeyOff) return *error = where + ": note byte " + std::to_string(f[0]), false;
            // Must precede the comparison with the stored count below, which would reject these
            // numbers instead of clearing them.
            if (f[1] > SongMaxInstruments) f[1] = 0;   // the loader drops such numbers
            // effectLetter has 36 symbols, 0 to 9 and A to Z, so the highest code is 35.
            if (f[3] >= 36) return *error = where + ": effect " + std::to_string(f[3]) + " has no letter", false;
            if (f[1] > instruments)
                return *error = where + ": instrument " + hex2(f[1]) + " of " + std::to_string(instruments), false;
            // Zero means an empty column here, and volumeFault would report it as a fault, so it
            // is not asked.
            std::string fault = f[2] ? volumeFault(f[2]) : std::string();
            if (fault.empty() && (f[3] || f[4])) fault = effectFault(f[3], f[4]);
            if (!fault.empty()) return *error = where + ": " + fault, false;
            cells[row * channels + channel] = SongCell{f[0], f[1], f[2], f[3], f[4]};
        }
        song->patterns.push_back(std::move(cells));
    }

    uint64_t sampleFrames = 0;   // all instruments together
    for (uint32_t i = 0; i < instruments; ++i) {
        // Cells number instruments from 1, with 0 for none, hence i + 1.
        const std::string name = "instrument " + hex2(i + 1);
        SongInstrument instrument;
        const uint32_t samples = in.u16();
        if (samples > uint32_t(SongMaxSamples))
            return *error = name + " has " + std::to_string(samples) + " samples (at most 16)", false;
        if (samples == 0) {
            in.skip(SongInstrumentHeaderBytes);
        } else {
            in.skip(SongHeaderSizeBytes);
            for (uint8_t& m : instrument.sampleMap) {
                m = uint8_t(in.u8());
                if (m >= samples && !in.overrun)
                    return *error = name + ": the sample map names sample " + std::to_string(m), false;
            }
            bool envelopes = false;
            // The read stands left of || on purpose: the other way round, the first nonzero byte
            // would short-circuit the remaining reads and shift everything after them.
            for (int b = 0; b < 2 * SongEnvelopeBytes + SongEnvelopeSettingBytes; ++b)
                envelopes = in.u8() != 0 || envelopes;
            if (envelopes) notes->push_back(name + ": envelope and vibrato data dropped (never evaluated)");
            const uint32_t fadeout = in.u16();
            if (fadeout > 32767) return *error = name + ": fadeout " + std::to_string(fadeout) + " overflows", false;
            instrument.fadeout = uint16_t(fadeout);
            in.skip(SongInstrumentReservedBytes);
            for (uint32_t j = 0; j < samples; ++j) {
                SongSample s;
                s.lengthBytes = in.u32();
                s.loopStartBytes = in.u32();
                s.loopLengthBytes = in.u32();
                // A top bit set in any of the three lengths survives the OR, so one comparison
                // tests them all.
                if ((s.lengthBytes | s.loopStartBytes | s.loopLengthBytes) > 0x7FFFFFFFu && !in.overrun)
                    return *error = name + " sample " + std::to_string(j) + ": lengths of 2 GB or more", false;
                s.volume = uint8_t(in.u8());
                s.finetune = int8_t(in.u8());
                const uint8_t type = uint8_t(in.u8());
                s.panning = uint8_t(in.u8());
                s.relativeNote = int8_t(in.u8());
                // Leaves the sample loop only; the overrun test after it reports the instrument
                // before it is stored.
                if (in.overrun) break;
                const std::string where = name + " sample " + std::to_string(j);
                if (s.volume > 64) return *error = where + ": volume " + std::to_string(s.volume), false;
                const uint8_t loops = SongSampleForward | SongSamplePingPong;
                s.type = uint8_t(type & SongSample16Bit);
                // Keeps a single loop bit; ping-pong wins when both are set.
                if (type & loops) s.type |= (type & SongSamplePingPong) ? SongSamplePingPong : SongSampleForward;
                const bool wide = s.type & SongSample16Bit;
                if (!(s.type & loops) || s.loopLengthBytes == 0) {
                    // The loader plays this without a loop whatever the loop fields hold.
                    s.type &= SongSample16Bit;
                    s.loopStartBytes = s.loopLengthBytes = 0;
                } else if (uint64_t(s.loopStartBytes) + s.loopLengthBytes > s.lengthBytes) {
                    return *error = where + ": the loop ends beyond the sample", false;
                }
                // A 16-bit frame takes two bytes, so an odd length or offset would split one.
                if (wide && (s.lengthBytes % 2 || s.loopStartBytes % 2 || s.loopLengthBytes % 2))
                    return *error = where + ": odd byte lengths in a 16-bit sample", false;
                // The limit counts frames, not bytes: 4000 bytes of 16-bit data add 2000.
                sampleFrames += wide ? s.lengthBytes / 2 : s.lengthBytes;
                if (sampleFrames > MaxSongFrames)
                    return *error = where + ": the samples come to " + std::to_string(sampleFrames) +
                                    " frames; the player loads " + std::to_string(MaxSongFrames) + " in all", false;
                instrument.samples.push_back(s);
            }
        }
        if (in.overrun) return *error = "ends inside " + name, false;
        song->instruments.push_back(instrument);
    }
    if (in.at < size) notes->push_back(std::to_string(size - in.at) + " bytes after the last instrument, never read, dropped");
    return true;
}
