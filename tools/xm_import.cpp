// An Extended Module file (as `xm` writes it, or as a tracker saves it once
// edited) turned back into the player's module stream, sample data included:
// the header's fields, the order table, the patterns re-packed channel by
// channel, and the instruments with their sample headers and delta-coded
// data as they stand. Panning is taken as it is stored, as `xm` writes it.
#include "tools/tool.h"

#include <cstring>

namespace {

// Converts an Extended Module file to the player's stream in one forward pass. streamFromXm checks
// the header and writes the song's fields and orders, then convertPattern and convertInstrument
// each append one record and move the shared Reader past it, so they must run in file order. The
// first problem stops the pass with a reason in `error`, and `stream` may by then hold a partial
// result.
constexpr int Rows = 64;   // the stream's patterns always have 64 rows

struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at;
    // Subtracts rather than computing at + n, which could wrap for a huge n. The first test keeps
    // the subtraction itself from wrapping. The getters below check nothing, so has must cover
    // their offsets beforehand.
    bool has(size_t n) const { return at <= bytes.size() && bytes.size() - at >= n; }
    uint8_t u8(size_t offset) const { return bytes[at + offset]; }
    uint16_t u16(size_t offset) const { return uint16_t(u8(offset) | u8(offset + 1) << 8); }
    uint32_t u32(size_t offset) const { return uint32_t(u16(offset)) | uint32_t(u16(offset + 2)) << 16; }
};

void put16(std::vector<uint8_t>* out, int v)
{
    out->push_back(uint8_t(v & 255));
    out->push_back(uint8_t((v >> 8) & 255));
}

void put(std::vector<uint8_t>* out, const uint8_t* bytes, size_t n)
{
    out->insert(out->end(), bytes, bytes + n);
}

bool fail(std::string* error, const std::string& text)
{
    *error = text;
    return false;
}

// One packed cell at `r`: its five fields; false when the bytes run out.
bool readCell(Reader& r, size_t end, uint8_t (&fields)[5])
{
    std::memset(fields, 0, sizeof fields);
    if (r.at >= end) return false;
    const uint8_t first = r.u8(0);
    // With the top bit set, the low five bits say which fields follow: 0x83, 49, 1 reads as note
    // 49, instrument 1 and three zeros. Without it, this byte is already the note of a plain
    // five-byte cell, so the position has not moved yet.
    if (first & 0x80) {
        ++r.at;
        for (int bit = 0; bit < 5; ++bit) {
            if (!(first & (1 << bit))) continue;
            if (r.at >= end) return false;
            fields[bit] = r.u8(0);
            ++r.at;
        }
        return true;
    }
    if (end - r.at < 5) return false;
    std::memcpy(fields, &r.bytes[r.at], 5);
    r.at += 5;
    return true;
}

// Always puts a mask byte first, even for a full cell, which takes six bytes here against five in
// the file's plain form.
void writeCell(std::vector<uint8_t>* out, const uint8_t (&fields)[5])
{
    uint8_t mask = 0;
    for (int i = 0; i < 5; ++i)
        if (fields[i]) mask |= uint8_t(1 << i);
    out->push_back(uint8_t(0x80 | mask));
    for (int i = 0; i < 5; ++i)
        if (fields[i]) out->push_back(fields[i]);
}

bool convertPattern(Reader& r, int number, int channels, std::vector<uint8_t>* out, std::string* error)
{
    const std::string which = "pattern " + std::to_string(number);
    if (!r.has(9)) return fail(error, "the file ends in " + which);
    const uint32_t headerLength = r.u32(0);
    const int rows = r.u16(5);
    const uint16_t packedSize = r.u16(7);
    if (headerLength < 9 || !r.has(size_t(headerLength) + packedSize)) return fail(error, "the file ends in " + which);
    if (rows != Rows)
        return fail(error, which + " has " + std::to_string(rows) + " rows; the player's patterns have 64");
    r.at += headerLength;
    const size_t end = r.at + packedSize;
    std::vector<uint8_t> cells(size_t(Rows) * size_t(channels) * 5, 0);   // row-major, as the file holds them
    // A packed size of 0 stands for an empty pattern, so the cells keep their zeros.
    if (packedSize > 0) {
        for (size_t k = 0; k < size_t(Rows) * size_t(channels); ++k) {
            uint8_t fields[5];
            if (!readCell(r, end, fields)) return fail(error, which + " holds fewer cells than 64 rows of channels");
            std::memcpy(&cells[k * 5], fields, 5);
        }
    }
    // Moves to the stated end even when the cells used fewer bytes, so the next record is found
    // where the file says it starts.
    r.at = end;
    // The file runs row by row, the stream channel by channel. With 4 channels, row 2 of channel 1
    // is cell 2 * 4 + 1 = 9, at byte 45.
    for (int c = 0; c < channels; ++c) {
        for (int row = 0; row < Rows; ++row) {
            uint8_t fields[5];
            std::memcpy(fields, &cells[(size_t(row) * size_t(channels) + size_t(c)) * 5], 5);
            writeCell(out, fields);
        }
    }
    return true;
}

bool convertInstrument(Reader& r, int number, std::vector<uint8_t>* out, std::string* error)
{
    const std::string which = "instrument " + std::to_string(number);
    if (!r.has(29)) return fail(error, "the file ends in " + which);
    const uint32_t headerSize = r.u32(0);
    const int sampleCount = r.u16(27);
    if (headerSize < 29 || !r.has(headerSize)) return fail(error, "the file ends in " + which);
    put16(out, sampleCount);
    if (sampleCount == 0) {
        // The same 234 bytes a filled instrument has after its sample count: 4 + 192 + 16 + 22.
        out->insert(out->end(), 234, 0);
        r.at += headerSize;
        return true;
    }
    // The last field copied from this header, the 16 bytes at offset 225, ends at 241.
    if (headerSize < 241) return fail(error, which + " has a header of " + std::to_string(headerSize) + " bytes, too short");
    const uint32_t sampleHeaderSize = r.u32(29);
    put(out, &r.bytes[r.at + 29], 4);
    put(out, &r.bytes[r.at + 33], 96 + 48 + 48);   // sample map, volume and panning envelopes
    put(out, &r.bytes[r.at + 225], 16);            // envelope settings, vibrato, fadeout
    // Zeros stand in for the header's reserved tail, which a header of only 241 bytes would not
    // contain.
    out->insert(out->end(), 22, 0);
    r.at += headerSize;
    if (sampleHeaderSize < 18) return fail(error, which + " has sample headers of " + std::to_string(sampleHeaderSize) + " bytes, too short");
    if (!r.has(size_t(sampleHeaderSize) * size_t(sampleCount))) return fail(error, "the file ends in " + which + "'s samples");
    // 64 bits wide because the 32-bit lengths summed here could overflow: two of 3,000,000,000
    // make 6,000,000,000.
    uint64_t dataBytes = 0;
    for (int j = 0; j < sampleCount; ++j) {
        // A second Reader looks at each header while `r` stays at the first one. Headers are
        // stepped by the file's stated size, so longer ones are accepted and their extra bytes
        // ignored.
        Reader h{r.bytes, r.at + size_t(j) * sampleHeaderSize};
        if (h.u8(17) == 0xAD)
            return fail(error, which + " holds ADPCM-packed samples; save the module with plain samples");
        put(out, &r.bytes[h.at], 17);   // lengths, volume, finetune, type, panning, relative note
        dataBytes += h.u32(0);
    }
    r.at += size_t(sampleHeaderSize) * size_t(sampleCount);
    if (!r.has(size_t(dataBytes))) return fail(error, "the file ends in " + which + "'s sample data");
    put(out, &r.bytes[r.at], size_t(dataBytes));   // delta-coded, as the stream holds them
    r.at += size_t(dataBytes);
    return true;
}

}  // namespace

bool isXmFile(const std::vector<uint8_t>& bytes)
{
    static const char head[] = "Extended Module: ";
    return bytes.size() >= 17 && std::memcmp(bytes.data(), head, 17) == 0;
}

bool streamFromXm(const std::vector<uint8_t>& xm, std::vector<uint8_t>* stream, std::string* error)
{
    stream->clear();
    Reader r{xm, 0};
    // 336 bytes reach the end of a full order table, so the fixed-offset reads below stay inside
    // the file.
    if (!isXmFile(xm) || !r.has(80 + 256)) return fail(error, "not an Extended Module file");
    if (r.u16(58) < 0x0104) return fail(error, "an Extended Module older than version 1.04");
    const uint32_t headerSize = r.u32(60);
    const int songLength = r.u16(64);
    const int channels = r.u16(68);
    const int patterns = r.u16(70);
    const int instruments = r.u16(72);
    const int flags = r.u16(74);
    if (songLength > 256) return fail(error, "more than 256 order entries");
    if (channels < 1 || channels > 32) return fail(error, std::to_string(channels) + " channels; the player has 1 to 32");
    if (!(flags & 1)) return fail(error, "uses the Amiga frequency table; the player plays linear-frequency modules only");
    // The header size counts from offset 60, so 276 is the least that holds the fields and all 256
    // orders.
    if (headerSize < 20 + 256 || !r.has(60 + size_t(headerSize))) return fail(error, "the file ends in its header");
    put16(stream, songLength);
    put16(stream, channels);
    put16(stream, patterns);
    put16(stream, instruments);
    put16(stream, flags);
    put16(stream, r.u16(76));   // speed
    put16(stream, r.u16(78));   // BPM
    // Only the orders in use are copied, not the whole table: a song of 10 entries adds 10 bytes.
    put(stream, &xm[80], size_t(songLength));
    r.at = 60 + headerSize;
    for (int p = 0; p < patterns; ++p)
        if (!convertPattern(r, p, channels, stream, error)) return false;
    for (int i = 0; i < instruments; ++i)
        if (!convertInstrument(r, i + 1, stream, error)) return false;
    return true;
}
