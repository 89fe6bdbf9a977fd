// Small module streams written in the tests, and loading them through the
// in-memory file.
#pragma once

#include "music/music_local.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace music;

// Builds a module stream byte by byte, lowest byte first, each call returning the same object so
// that fields chain in file order. Values are cut to the field's width: u16(130) appends 0x82,
// 0x00.
struct ModuleBytes {
    std::vector<uint8_t> bytes;
    ModuleBytes& u8(uint32_t v) { bytes.push_back(uint8_t(v)); return *this; }
    ModuleBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    ModuleBytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    ModuleBytes& raw(std::vector<uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); return *this; }
    ModuleBytes& fill(size_t n, uint8_t v) { bytes.insert(bytes.end(), n, v); return *this; }
};

struct SongHeader {
    uint16_t channels = 1;
    uint16_t patterns = 1;
    uint16_t instruments = 0;
    uint16_t flags = 1;
    std::vector<uint8_t> orders = {0};
};

// Writes 14 fixed bytes, then the orders. The order count comes from the vector, but the pattern
// and instrument counts are written as given, with nothing appended to match them.
inline ModuleBytes header(const SongHeader& h)
{
    ModuleBytes m;
    m.u16(uint32_t(h.orders.size())).u16(h.channels).u16(h.patterns).u16(h.instruments).u16(h.flags).u16(3).u16(130);
    return m.raw(h.orders);
}

// A pattern of empty packed cells.
inline void emptyPattern(ModuleBytes& m, int channels) { m.fill(size_t(channels) * 64, 0x80); }

struct SampleDesc {
    uint32_t length = 0, loopStart = 0, loopLength = 0;
    uint8_t type = 0x10;
    uint8_t volume = 64;
    int8_t finetune = -28;
    uint8_t panning = 128;
    int8_t relativeNote = 29;
};

struct InstrumentDesc {
    std::vector<SampleDesc> samples;
    uint8_t mapValue = 0;
    uint8_t volumePoints = 0, panningPoints = 0, volumeType = 0, panningType = 0;
    uint16_t fadeout = 0;
};

// Appends 236 bytes whatever the descriptor holds, then 17 for each sample: two samples make 270.
// Only sample headers are written, so a nonzero length brings no frame data with it.
inline void instrument(ModuleBytes& m, const InstrumentDesc& desc)
{
    m.u16(uint32_t(desc.samples.size()));
    m.u32(40).fill(96, desc.mapValue);
    for (int i = 0; i < 48; ++i) m.u8(i + 1);   // volume envelope bytes, stored as read
    m.fill(48, 0xAB);
    m.u8(desc.volumePoints).u8(desc.panningPoints).u8(1).u8(2).u8(3).u8(4).u8(5).u8(6);
    m.u8(desc.volumeType).u8(desc.panningType).u8(7).u8(8).u8(9).u8(10);
    m.u16(desc.fadeout).fill(22, 0xCD);
    // The stream's order is not that of SampleDesc: volume and finetune come before type. Signed
    // fields go out as two's complement, so finetune -28 becomes 228.
    for (const SampleDesc& s : desc.samples)
        m.u32(s.length).u32(s.loopStart).u32(s.loopLength).u8(s.volume).u8(uint8_t(s.finetune)).u8(s.type)
            .u8(s.panning).u8(uint8_t(s.relativeNote));
}

// Loads `bytes` through the four MemoryFile callbacks.
inline Song* loadBytes(const std::vector<uint8_t>& bytes, SampleCallback callback)
{
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    static const uint8_t nothing = 0;   // an empty stream, not the embedded one
    setMemoryFileSource(bytes.empty() ? &nothing : bytes.data(), int(bytes.size()));
    Song* song = loadSong(callback);
    // The source pointed into the caller's vector, so it must not stay set after the load. The
    // file callbacks do stay installed.
    setMemoryFileSource(nullptr, 0);
    return song;
}

struct SongDeleter {
    void operator()(Song* song) const { releaseSong(song); }
};
