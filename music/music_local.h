// music internals shared by the loader and the player.
#pragma once

#include "music/music.h"

#include <cstddef>
#include <cstdint>

namespace music {

// ---- loader ---------------------------------------------------------------

// The in-memory song stream the four file callbacks serve.
struct MemoryFile {
    int size;
    int position;
    const uint8_t* data;
};

// The release steps: every sample, instrument and pattern of `song`, then the
// record itself. Safe on a partly built Song; does nothing for null.
void releaseSong(Song* song);

// The sequencer's per-tick operation, stored in every loaded Song.
void sequencerTick(Song* song);

// ---- sequencer --------------------------------------------------------------

struct Voice;

// Requests collected while a tick is processed, carried out by updateVoice.
struct ChannelUpdates {
    bool frequency;
    bool volume;
    bool pan;
    bool trigger;
};

struct Channel {
    uint8_t noteIndex;       // last note - 1: index into the sample map
    ChannelUpdates updates;
    Voice* voice;            // slot c or its partner c + 32
    int period;              // linear period of the sounding note
    int volume;              // 0..64
    int pan;                 // nominally 0..255; slides may carry it outside, clamped when applied
    int pitchOffset;         // period units from the arpeggio (PeriodsPerSemitone a semitone); 0 again every tick
    int keyOffGain;          // 64, or 0 once keyed off
    int fade;                // 65536 at instrument reset, lowered after key-off
    bool keyOff;             // cleared only by an instrument reset
    uint8_t instrument;      // last instrument - 1
    uint8_t realNote;        // note + relative note - 1, modulo 256
    int targetPeriod;        // period of the cell's note, also on portamento rows
};

constexpr int MaxChannels = SongMaxChannels;   // one state per channel a stream may have
extern Channel channels[MaxChannels];

// Stores `bpm` and sets tickFrames from the output's sample rate.
void setBpm(Song* song, int bpm);
void processRow(Song* song);
void processTick(Song* song);
void applyVolumeColumnRow(Channel& channel, uint8_t volumeByte);
void updateVoice(const Song* song, int channelIndex, const Sample* sample);
// Linear periods: PeriodTop at note 0 (C-0), PeriodsPerSemitone lower for
// each semitone up, less half the sample's finetune. PeriodC4 plays at
// FrequencyC4 Hz, and the frequency doubles every octave of periods.
constexpr int PeriodTop = 7680;
constexpr int PeriodsPerSemitone = 64;
constexpr int PeriodsPerOctave = 12 * PeriodsPerSemitone;
constexpr int PeriodC4 = 4608;
constexpr double FrequencyC4 = 8363.0;
// The frequency in Hz of a linear period (with the arpeggio's offset).
int64_t linearFrequency(int period, int pitchOffset);

// ---- mixer ------------------------------------------------------------------

constexpr int VoiceSlots = 256;
constexpr int MixedVoiceSlots = 64;   // channel c plays on slot c or c + 32
constexpr uint8_t Forward = 1;
constexpr uint8_t Backward = 2;

struct Voice {
    int index;                 // the slot's own number
    int volume;                // 0..127; kept so a pan change alone can recompute the targets
    int pan;                   // 0..255; 255 is all left
    const Sample* sample;      // null: idle, skipped
    int leftVolume;            // target, 0..127
    int rightVolume;
    uint64_t position;         // 32.32 frames into sample->data
    uint64_t step;             // 32.32 frames per output frame
    int direction;             // Forward, or Backward (ping-pong loops only)
    int lastLeftVolume;        // targets seen when the mixer last looked
    int lastRightVolume;
    int leftLevel;             // 24.8: the volume now applied
    int rightLevel;
    float leftRampStep;        // gain change per output frame during a ramp
    float rightRampStep;
    int rampFramesLeft;        // 0: no ramp in progress
};

extern Voice voices[VoiceSlots];

// Adds `frames` stereo frames of every sounding voice into `destination`.
void mixVoices(float* destination, int frames);
// The same through the plain per-frame loop the fast one is checked against.
void mixVoicesReference(float* destination, int frames);
// Nearest integer, ties to even, clamped to 16 bits.
void floatToPcm16(int16_t* destination, const float* source, int frames);
// The same one value at a time, as the fast one is checked against.
void floatToPcm16Reference(int16_t* destination, const float* source, int frames);

// The frame loop of one run: `frames` interpolated frames from `data` at
// 32.32 `position` (advanced, or moved back, by `step` per frame), times the
// gains, added into stereo `destination`. During a ramp each gain starts at
// its given value and grows by its ramp step after every frame.
struct MixRun {
    const int16_t* data;
    size_t bufferFrames;                        // frames in data's buffer: length + 8
    uint64_t position;
    uint64_t step;
    bool backward;
    int frames;
    float* destination;
    float leftGain, rightGain;                  // constant, or the ramp's gains at its first frame
    bool ramping;
    float leftRampStep, rightRampStep;
};
// The gains a run has reached after its last frame.
struct RunGains {
    float left, right;
};
RunGains mixRunReference(const MixRun& run);
RunGains mixRunFast(const MixRun& run);
// True when the fast frame loop has a vector unit to run on.
bool fastMixAvailable();

// ---- output -----------------------------------------------------------------

// Module-wide output settings, set by openOutput (and the offline render).
struct OutputSettings {
    int sampleRate;
    float invSampleRate;      // 1 / sampleRate
    int blockFrames;          // 884 at 44100 Hz
    int ringFrames;           // 100 blocks
    int ringBlocks;
    int rampFrames;           // 128 at 44100 Hz
    float invRampFrames;
};
extern OutputSettings output;

constexpr int MinSampleRate = 8000;
constexpr int MaxSampleRate = 192000;
constexpr int MaxRampFrames = MaxSampleRate * 128 / 44100;

// The sound device as the output sees it: the platform's, or a test's.
struct SoundDevice {
    bool (*open)(int sampleRate);
    void (*start)(const int16_t* ring, int bytes);
    void (*publish)();
    uint64_t (*position)();
    void (*reset)();
    void (*close)();
};
extern SoundDevice soundDevice;

// Renders ring block writeIndex and moves writeIndex on.
void fillBlock();

}  // namespace music
