// music: the module loader and its in-memory file, the sequencer, the mixer,
// and the audio output with the song clock.
//
// A song is a reduced XM stream: 16-bit header fields, the order table,
// channel-major packed pattern cells and instrument records whose sample data
// come from a SampleCallback at load time. Playback renders 884-frame blocks
// (44100 Hz, 16-bit stereo) into a 100-block looping ring from an audio
// thread; the song clock is the time stamped on the block now playing.
// Sample positions and pitch steps are 32.32 fixed point, volume levels 24.8.
#pragma once

#include "music/song_format.h"

#include <cstdint>

// ---- records built by the loader ----------------------------------------

// loopMode values
constexpr uint8_t LoopNone = 1;
constexpr uint8_t LoopForward = 2;
constexpr uint8_t LoopPingPong = 4;

struct Sample {
    int16_t* data;          // length + 8 frames (16 bytes of slack), zero-filled; null when length is 0
    uint32_t length;        // frames
    uint32_t loopStart;     // frames
    uint32_t loopLength;    // frames; the whole sample when unlooped
    uint8_t volume;         // 0..64
    int8_t finetune;        // 1/128 semitone
    int panning;            // 0..255
    int8_t relativeNote;    // semitones
    uint8_t bits;           // as stored; 16 once loaded
    uint8_t loopMode;       // LoopNone, LoopForward, LoopPingPong
};

struct Instrument {
    int sampleCount;                        // 0..SongMaxSamples
    Sample* samples[SongMaxSamples];        // entries from sampleCount up are &emptySample
    uint8_t sampleMap[SongMapNotes];        // sample number for notes 1..96
    uint8_t volumeEnvelope[SongEnvelopeBytes];   // stored, never evaluated
    uint8_t panningEnvelope[SongEnvelopeBytes];
    uint8_t volumePointCount, panningPointCount;
    uint8_t volumeSustain, volumeLoopStart, volumeLoopEnd;
    uint8_t panningSustain, panningLoopStart, panningLoopEnd;
    uint8_t volumeType, panningType;
    uint8_t vibratoType, vibratoSweep, vibratoDepth, vibratoRate;
    uint16_t fadeout;               // the stream value doubled
};

struct PatternCell {
    uint8_t note;        // 0 none, 1..96, NoteKeyOff
    uint8_t instrument;  // 0 none, 1..128
    uint8_t volume;      // volume column byte
    uint8_t effect;
    uint8_t parameter;
};

struct Pattern {
    int rows;            // always SongRows
    PatternCell* cells;  // rows x channelCount, row-major
};

struct Song;
using TickRoutine = void (*)(Song* song);

// Asks for one sample's waveform as plain signed PCM (16-bit points when
// bitsPerSample is 16), written at the start of a zero-filled buffer of
// 2 x frames + 16 bytes; it must write exactly lengthBytes bytes.
using SampleCallback = void (*)(void* buffer, int lengthBytes, int bitsPerSample, int instrumentIndex,
                                int sampleIndex);

struct Song {
    Pattern* patterns;             // patternSlots entries
    Instrument* instruments;       // instrumentCount entries
    int tickFramesLeft;            // output frames still to render in the current tick
    int tickFrames;                // frames per tick, set by setBpm
    uint16_t songLength;           // order entries
    uint16_t channelCount;
    int usedPatterns;              // highest pattern number in the order table + 1
    int patternSlots;              // max(usedPatterns, stored patterns)
    uint16_t instrumentCount;
    uint16_t flags;                // SongFlagLinear
    uint16_t defaultSpeed;
    uint16_t defaultBpm;
    uint8_t orders[SongMaxOrders];
    uint8_t defaultGlobalVolume;   // 64; the format carries none
    // playback state, reset by playSong
    int globalVolume;
    int tick;
    int speed;
    int bpm;
    int row;
    int orderPos;
    int nextRow;
    int nextOrder;
    int timeMs;                    // accumulated song time
    TickRoutine tickRoutine;       // the sequencer's tick, called by the output
    SampleCallback sampleCallback; // null: sample data come from the stream
};

extern Sample emptySample;          // shared, all zero, never freed
extern Instrument emptyInstrument;  // shared, all zero, never freed

// ---- the loader and its file callbacks ----------------------------------

using FileOpen = void* (*)();
using FileClose = void (*)(void* handle);
// Returns the number of bytes copied; fewer than `length` means the stream ended.
using FileRead = int (*)(void* buffer, int length, void* handle);
// origin 0 start, 1 current, 2 end. Returns 0, or non-zero when the target
// lay outside the stream (the position is then clamped to it).
using FileSeek = int (*)(void* handle, int offset, uint8_t origin);

void setFileCallbacks(FileOpen open, FileClose close, FileRead read, FileSeek seek);
// A new Song, or null on failure (everything built so far released). Fails
// for a stream that ends early, more than 32 channels or 256 order entries,
// no linear-frequency flag, a note from 98 to 254, more than 16 samples in
// an instrument, a loop that ends beyond its sample, or more sample frames
// than MaxSongFrames in all (music/song_format.h holds these limits).
Song* loadSong(SampleCallback sampleCallback);

// The in-memory file over the embedded song block.
void* memoryFileOpen();
void memoryFileClose(void* handle);
int memoryFileRead(void* buffer, int length, void* handle);
int memoryFileSeek(void* handle, int offset, uint8_t origin);
// Points later memoryFileOpen calls at other bytes (tools, tests); null
// returns them to the embedded song block.
void setMemoryFileSource(const uint8_t* data, int size);

// ---- output and song clock ----------------------------------------------

bool openOutput(int sampleRate);
void closeOutput();
bool playSong(Song* song);
bool stopSong(Song* song);
void freeSong(Song* song);
// Milliseconds of song time at the end of the block now playing; 0 for null.
int getSongTime(const Song* song);
int getSongOrder(const Song* song);
int getSongRow(const Song* song);

// Timing record of a block: song time at its end, and the low bytes of the
// order position and row after its last tick.
struct SongTiming {
    int timeMs;
    int order;
    int row;
};

// ---- offline rendering ----------------------------------------------------

// The output's own block path without a device or an audio thread, for the
// tool and the benchmarks: the song is reset as playSong resets it, and each
// renderNextBlock renders the next block as the audio thread would. stopSong
// ends it. Not while a song plays on the device.
struct SongBlock {
    const int16_t* pcm;   // frames stereo frames, left first; valid until the next call
    int frames;           // 884 at 44100 Hz
    int timeMs;           // the block's timing record
    int order;
    int row;
};
bool startOfflineRender(Song* song, int sampleRate);
bool renderNextBlock(SongBlock* block);
