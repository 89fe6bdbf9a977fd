// The module stream: its layout and the player's limits, defined once for the
// loader, the content compiler and the tool. All multi-byte values are
// little-endian.
//
//   header      7 u16: order count, channels, stored patterns, instruments,
//               flags, default speed, default BPM
//   orders      one u8 pattern number per order entry
//   patterns    channels x SongRows XM-coded cells each, channel-major
//   instruments u16 sample count, SongInstrumentHeaderBytes, then
//               SongSampleHeaderBytes per sample (and, only without a
//               SampleCallback, the delta-coded sample data)
#pragma once

#include <cstdint>

// ---- counts the player's tables hold ----------------------------------------

constexpr int SongRows = 64;             // every pattern
constexpr int SongMaxChannels = 32;      // the player's channel table
constexpr int SongMaxOrders = 256;       // the order table
constexpr int SongMaxPatterns = 256;     // order entries are one byte: higher patterns never play
constexpr int SongMaxInstruments = 128;  // instrument numbers in cells; above it a cell names none
constexpr int SongMaxSamples = 16;       // per instrument
constexpr int SongMapNotes = 96;         // notes 1..96 index the sample map
// Sample frames of the whole song, all instruments together: 32 MiB of 16-bit
// frames, over six minutes at 44100 Hz. A patch renders one such sample, so
// its length is held to the same limit.
constexpr uint32_t MaxSongFrames = 1u << 24;

// ---- values ---------------------------------------------------------------

constexpr uint16_t SongFlagLinear = 0x0001;   // header flags: linear frequency table, the only one played
constexpr uint8_t SongKeyOff = 97;            // a key-off note as written
constexpr uint8_t NoteKeyOff = 255;           // the loaded cell's key-off; the stream may hold it too
constexpr uint8_t SongCellPacked = 0x80;      // first byte of a packed cell; bits 0-4 say which fields follow

// ---- record sizes -----------------------------------------------------------

constexpr int SongHeaderBytes = 14;
constexpr int SongEnvelopeBytes = 48;          // 12 points of (u16 position, u16 value)
constexpr int SongEnvelopeSettingBytes = 14;   // point counts, sustain and loop points, types, vibrato
// The instrument header after the sample count: XM's sample header size
// (ignored), the sample map, the volume and panning envelopes, their
// settings, the u16 fadeout, and reserved bytes (ignored). Present but
// skipped when the instrument has no samples.
constexpr int SongHeaderSizeBytes = 4;
constexpr int SongInstrumentReservedBytes = 22;
constexpr int SongInstrumentHeaderBytes = SongHeaderSizeBytes + SongMapNotes + 2 * SongEnvelopeBytes +
                                          SongEnvelopeSettingBytes + 2 + SongInstrumentReservedBytes;
static_assert(SongInstrumentHeaderBytes == 234);
// length, loop start, loop length (u32 bytes each), volume, finetune, type, panning, relative note
constexpr int SongSampleHeaderBytes = 17;
// Sample header type bits.
constexpr uint8_t SongSampleForward = 0x01;
constexpr uint8_t SongSamplePingPong = 0x02;   // with or without the forward bit
constexpr uint8_t SongSample16Bit = 0x10;
