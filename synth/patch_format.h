// The stored synth patch, defined once.
//
// A patch is a byte string read strictly in the order of `patchFields`,
// multi-byte values little-endian: the format tag, 8 oscillator records, the
// channel hint and the sample length, 8 envelope records. Consecutive rows of
// one record kind make up one record, stored as often as the kind has
// records. The synthesizer's reader, the content compiler and decompiler and
// the tool's inspection all walk this table (walkPatchLayout), so a new row
// is read, written and printed by every one of them; only the code that uses
// its value is new. The text form (content/patches/README.md) writes the rows'
// names as its keys.
//
// Readers and writers take the format as a parameter, `patchFormat` being the
// show's, so that a test can check them all against a changed table.
#pragma once

#include "music/song_format.h"   // MaxSongFrames: a patch renders one sample of the song

#include <cstddef>
#include <cstdint>
#include <iterator>

// ---- the decoded patch --------------------------------------------------------

constexpr int OscillatorCount = 8;
constexpr int EnvelopeCount = 8;
constexpr int SlotCount = 8;            // modulation slots per oscillator
constexpr uint8_t NoRoute = 9;          // a slot no envelope modulates
constexpr uint8_t PatchFormatTag = 1;   // any other tag ends the patch there: the default patch sounds
constexpr int PatchTableSize = 10;      // patches by instrument number 0..9, one per instrument of the song

// Oscillator::mode bits
constexpr uint8_t ModeWaveform = 0x07;
constexpr uint8_t ModeInvert = 0x08;
constexpr uint8_t ModeEcho = 0x10;      // the echo fields are stored
constexpr uint8_t ModeChorus = 0x20;    // the chorus fields are stored
constexpr uint8_t ModeUnused = 0xC0;    // read and kept, never used

enum Waveform : uint8_t { WaveSine = 0, WaveSaw = 1, WaveTriangle = 2, WaveNoise = 3 };   // 4..7 are silent
enum Slot { SlotPitch = 0, SlotLevel = 1, SlotDrive = 2, SlotFold = 3 };                 // 4..7 modulate nothing

// The decoded patch: one plain record per oscillator and envelope.
struct Oscillator {
    uint8_t active;        // 0: off
    uint8_t level;         // input level / 255
    uint8_t mode;          // waveform bits 0-2, ModeInvert, ModeEcho, ModeChorus
    uint8_t gain;          // output gain / 128
    uint8_t drive;         // clip drive, 0 off
    uint8_t fold;          // fold drive, 0 off
    uint8_t echoDelay;     // fraction / 255 of the sample length
    uint8_t echoMix;       // / 255
    uint8_t chorusDepth;   // fraction / 255 of the sample length
    uint8_t chorusMix;     // / 255
    uint16_t pitch;        // rate; the seed for noise
    uint8_t routes[SlotCount];   // envelope per slot, NoRoute for none
};

struct Envelope {
    uint8_t present;
    // times in 1/256 of the sample length, levels 0..255
    uint8_t delay, attack, hold, decay, sustainTime, sustainLevel, release, peak, base;
};

struct SynthPatch {
    Oscillator oscillators[OscillatorCount];
    uint8_t channelsHint;     // kept, never used
    uint32_t sampleLength;    // points rendered
    Envelope envelopes[EnvelopeCount];
};

// ---- the table's shape ----------------------------------------------------------

enum class PatchRecord : uint8_t { Patch, Oscillator, Envelope };

struct PatchRecordKind {
    const char* name;   // in the text form; numbered ones are written name + digit ("osc3")
    int count;          // records of this kind in a patch
};
inline constexpr PatchRecordKind patchRecordKinds[] = {
    {"patch", 1},
    {"osc", OscillatorCount},
    {"env", EnvelopeCount},
};

enum class PatchRole : uint8_t {
    Value,   // a plain value
    Tag,     // any value but PatchFormatTag ends the patch right after it
    Gate,    // 0 ends its record right after it (an oscillator off, an envelope absent)
    Mode,    // later rows of its record are stored only when it has their `storedWhen` bits
};

// A group of bits of a Mode value that the text form writes as one key.
struct PatchBits {
    const char* name = nullptr;
    uint8_t mask = 0;
    const char* const* valueNames = nullptr;   // text names of the values 0, 1, ...; numbers work too
    int valueNameCount = 0;
    bool required = false;                     // the text must give it
};

constexpr uint16_t PatchNotKept = 0xFFFF;   // a row the decoded patch has no place for (the tag)

struct PatchField {
    const char* name = nullptr;           // the engine's name, and the text form's key
    PatchRecord record = PatchRecord::Patch;
    PatchRole role = PatchRole::Value;
    uint8_t width = 1;                    // bytes per value: 1, 2 or 4
    uint8_t count = 1;                    // values stored one after the other
    uint32_t min = 0, max = 255;          // what the compiler accepts
    uint32_t fallback = 0;                // the default patch's value; a key left out of the text means it
    uint8_t storedWhen = 0;               // Mode bits that must all be set for the row to be stored
    bool required = false;                // the text must give it whenever it is stored
    bool listed = false;                  // the decompiler writes it even when it equals the fallback
    const char* const* itemNames = nullptr;   // count > 1: value i's key is name.itemNames[i]
    const PatchBits* bits = nullptr;      // Mode rows: the bit groups the text names
    int bitCount = 0;
    uint16_t offset = PatchNotKept;       // where the decoded value lives in its record's struct
};

struct PatchFormat {
    const PatchField* fields;
    int fieldCount;
};

// ---- the show's patch format -----------------------------------------------------

inline constexpr const char* const waveformNames[] = {"sine", "saw", "triangle", "noise"};
inline constexpr const char* const slotNames[SlotCount] = {"pitch",   "level",   "drive",   "fold",
                                                           "unused4", "unused5", "unused6", "unused7"};
// ModeEcho and ModeChorus have no key: the text sets them by giving the rows they store.
inline constexpr PatchBits modeBits[] = {
    {.name = "wave", .mask = ModeWaveform, .valueNames = waveformNames, .valueNameCount = 4, .required = true},
    {.name = "invert", .mask = ModeInvert},
    {.name = "unusedModeBits", .mask = ModeUnused},
};

inline constexpr PatchField patchFields[] = {
    {.name = "format", .role = PatchRole::Tag, .fallback = PatchFormatTag},

    {.name = "active", .record = PatchRecord::Oscillator, .role = PatchRole::Gate, .min = 1,
     .offset = offsetof(Oscillator, active)},
    {.name = "level", .record = PatchRecord::Oscillator, .fallback = 255, .listed = true,
     .offset = offsetof(Oscillator, level)},
    {.name = "mode", .record = PatchRecord::Oscillator, .role = PatchRole::Mode, .bits = modeBits,
     .bitCount = int(std::size(modeBits)), .offset = offsetof(Oscillator, mode)},
    {.name = "gain", .record = PatchRecord::Oscillator, .fallback = 128, .listed = true,
     .offset = offsetof(Oscillator, gain)},
    {.name = "drive", .record = PatchRecord::Oscillator, .offset = offsetof(Oscillator, drive)},
    {.name = "fold", .record = PatchRecord::Oscillator, .offset = offsetof(Oscillator, fold)},
    {.name = "echoDelay", .record = PatchRecord::Oscillator, .storedWhen = ModeEcho, .required = true,
     .offset = offsetof(Oscillator, echoDelay)},
    {.name = "echoMix", .record = PatchRecord::Oscillator, .storedWhen = ModeEcho, .required = true,
     .offset = offsetof(Oscillator, echoMix)},
    {.name = "chorusDepth", .record = PatchRecord::Oscillator, .storedWhen = ModeChorus, .required = true,
     .offset = offsetof(Oscillator, chorusDepth)},
    {.name = "chorusMix", .record = PatchRecord::Oscillator, .storedWhen = ModeChorus, .required = true,
     .offset = offsetof(Oscillator, chorusMix)},
    {.name = "pitch", .record = PatchRecord::Oscillator, .width = 2, .max = 65535, .fallback = 10, .listed = true,
     .offset = offsetof(Oscillator, pitch)},
    {.name = "route", .record = PatchRecord::Oscillator, .count = SlotCount, .max = EnvelopeCount - 1,
     .fallback = NoRoute, .itemNames = slotNames, .offset = offsetof(Oscillator, routes)},

    {.name = "channelsHint", .fallback = 2, .offset = offsetof(SynthPatch, channelsHint)},
    // No song sample is longer, and the tool renders no longer patch.
    {.name = "sampleLength", .width = 4, .max = MaxSongFrames, .fallback = 44100, .required = true,
     .offset = offsetof(SynthPatch, sampleLength)},

    {.name = "present", .record = PatchRecord::Envelope, .role = PatchRole::Gate, .min = 1,
     .offset = offsetof(Envelope, present)},
    {.name = "delay", .record = PatchRecord::Envelope, .listed = true, .offset = offsetof(Envelope, delay)},
    {.name = "attack", .record = PatchRecord::Envelope, .listed = true, .offset = offsetof(Envelope, attack)},
    {.name = "hold", .record = PatchRecord::Envelope, .listed = true, .offset = offsetof(Envelope, hold)},
    {.name = "decay", .record = PatchRecord::Envelope, .fallback = 255, .listed = true,
     .offset = offsetof(Envelope, decay)},
    {.name = "sustainTime", .record = PatchRecord::Envelope, .listed = true,
     .offset = offsetof(Envelope, sustainTime)},
    {.name = "sustainLevel", .record = PatchRecord::Envelope, .listed = true,
     .offset = offsetof(Envelope, sustainLevel)},
    {.name = "release", .record = PatchRecord::Envelope, .listed = true, .offset = offsetof(Envelope, release)},
    {.name = "peak", .record = PatchRecord::Envelope, .fallback = 255, .listed = true,
     .offset = offsetof(Envelope, peak)},
    {.name = "base", .record = PatchRecord::Envelope, .listed = true, .offset = offsetof(Envelope, base)},
};

inline constexpr PatchFormat patchFormat = {patchFields, int(std::size(patchFields))};

// ---- walking the layout -----------------------------------------------------------

// Walks the stored layout of `format` in order. For each value it stores,
// `take(fieldIndex, record, item, &value)` supplies the value: a reader reads
// it from the bytes, a writer looks it up and writes it. What the values say
// decides what comes next (the tag, the gates, the mode bits). False when
// `take` is false: the bytes ran out.
template <typename Take>
constexpr bool walkPatchLayout(const PatchFormat& format, Take&& take)
{
    for (int first = 0; first < format.fieldCount;) {
        const PatchRecord record = format.fields[first].record;
        int end = first;
        while (end < format.fieldCount && format.fields[end].record == record) ++end;
        for (int r = 0; r < patchRecordKinds[int(record)].count; ++r) {
            uint32_t mode = 0;
            bool open = true;
            for (int f = first; f < end && open; ++f) {
                const PatchField& field = format.fields[f];
                if ((mode & field.storedWhen) != field.storedWhen) continue;
                for (int item = 0; item < field.count; ++item) {
                    uint32_t value = 0;
                    if (!take(f, r, item, &value)) return false;
                    if (field.role == PatchRole::Tag && value != PatchFormatTag) return true;
                    if (field.role == PatchRole::Gate && value == 0) open = false;
                    if (field.role == PatchRole::Mode) mode = value;
                }
            }
        }
        first = end;
    }
    return true;
}

// The longest patch `format` can describe: every record on, every row stored.
constexpr uint32_t patchBytesAtMost(const PatchFormat& format)
{
    uint32_t total = 0;
    for (int f = 0; f < format.fieldCount; ++f) {
        const PatchField& field = format.fields[f];
        total += uint32_t(field.width * field.count * patchRecordKinds[int(field.record)].count);
    }
    return total;
}

// The tag, 8 oscillators of 20 bytes, hint, length, 8 envelopes of 10: 246.
constexpr uint32_t MaxPatchBytes = patchBytesAtMost(patchFormat);

// A bounded cursor over a patch's bytes.
struct PatchCursor {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t position;
};

// The next little-endian value of `width` bytes; false, reading nothing, when fewer remain.
constexpr bool readPatchValue(PatchCursor* cursor, int width, uint32_t* value)
{
    if (cursor->size - cursor->position < uint32_t(width)) return false;
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= uint32_t(cursor->bytes[cursor->position + uint32_t(i)]) << (8 * i);
    cursor->position += uint32_t(width);
    *value = v;
    return true;
}

// Calls `visit(fieldIndex, record, item, value)` for every value stored in
// bytes[0, size), in stored order. False when the patch's own fields need more
// than `size` bytes; `used`, when given, is where reading stopped.
template <typename Visit>
constexpr bool readPatchLayout(const PatchFormat& format, const uint8_t* bytes, uint32_t size, Visit&& visit,
                               uint32_t* used = nullptr)
{
    PatchCursor cursor{bytes, size, 0};
    const bool whole = walkPatchLayout(format, [&](int f, int record, int item, uint32_t* value) {
        if (!readPatchValue(&cursor, format.fields[f].width, value)) return false;
        visit(f, record, item, *value);
        return true;
    });
    if (used) *used = cursor.position;
    return whole;
}
