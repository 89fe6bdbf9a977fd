// The song's pieces inside the content compiler: the module as plain records,
// the text layout read and written, and the stream coding. The public entry
// points are in contentc.h.
#pragma once

#include "music/song_format.h"
#include "tools/contentc/contentc.h"

#include <cstdint>
#include <string>
#include <vector>

// The stream's layout and limits are the loader's (music/song_format.h); these
// are the compiler's own choices.
constexpr uint8_t SongEffectKeyOff = 20;        // K
constexpr uint32_t SongSampleHeaderSize = 40;   // the XM sample header size, written into the ignored field

struct SongCell {
    uint8_t note = 0;        // 0 none, 1..96 (C-0..B-7), SongKeyOff
    uint8_t instrument = 0;  // 0 none, 1..128
    uint8_t volume = 0;      // volume column byte
    uint8_t effect = 0;
    uint8_t parameter = 0;
};

struct SongSample {
    uint32_t lengthBytes = 0;
    uint32_t loopStartBytes = 0;
    uint32_t loopLengthBytes = 0;
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t type = SongSample16Bit;   // SongSampleForward, SongSamplePingPong, SongSample16Bit
    uint8_t panning = 128;
    int8_t relativeNote = 0;
};

struct SongInstrument {
    std::vector<SongSample> samples;
    uint8_t sampleMap[SongMapNotes] = {};
    uint16_t fadeout = 0;
};

struct SongModule {
    int channels = 0;
    int speed = 0;
    int bpm = 0;
    std::vector<uint8_t> orders;
    std::vector<std::vector<SongCell>> patterns;   // SongRows x channels cells each, row-major
    std::vector<SongInstrument> instruments;
};

// Text -> module, checking every cell and the player's limits.
bool parseSongSources(const std::vector<SongSourceFile>& files, SongModule* song, Diagnostics& diag);

// Module <-> stream.
std::vector<uint8_t> encodeSong(const SongModule& song);
// Lenient about what the player never reads (the cell coding form, ignored
// and trailing bytes, envelopes), which it drops and lists in `notes`; false
// with `error` for anything the text cannot hold or the player cannot play.
bool decodeSong(const uint8_t* bytes, size_t size, SongModule* song, std::string* error,
                std::vector<std::string>* notes);

// Module -> text, in the layout parseSongSources reads.
std::string formatSong(const SongModule& song);

// Cell fields as written in a row, e.g. "C-4", "01", "v22", "850"; empty
// fields as "---", "..", "...", "...".
std::string formatNote(uint8_t note);
// Why the player would not sound a volume column byte (not 0) or an effect
// (not 0 with parameter 0) as written; empty when it would.
std::string volumeFault(uint8_t volume);
std::string effectFault(uint8_t effect, uint8_t parameter);
std::string formatCell(const SongCell& cell);
