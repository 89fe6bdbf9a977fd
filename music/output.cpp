// The audio output and the song clock: a ring of 100 blocks of 16-bit stereo
// PCM that the device loops over, refilled by the audio thread with music
// about 2 s ahead, and a parallel ring of timing records whose entry for the
// block now playing is the song clock.
//
// The main thread and the audio thread share only the three flags, playIndex
// and the timing records, all atomic; no locks.
#include "music/music_local.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

using namespace music;

OutputSettings music::output;
SoundDevice music::soundDevice = {platformSoundOpen,     platformSoundStart, platformSoundPublish,
                           platformSoundPosition, platformSoundReset, platformSoundClose};

namespace {

constexpr int OutputBufferMs = 1000;

bool deviceOpen;
bool ringStarted;                 // the device is looping waveBuffer
int16_t* waveBuffer;              // ringFrames stereo frames; kept until the device is reset
float* mixBuffer;                 // one block-sized slot per ring block
std::atomic<uint64_t>* timing;    // one record per ring block, see packTiming
int writeIndex;                   // the next block to render (rendering thread only)
std::atomic<int> playIndex;       // the block the device plays, as last seen
Song* currentSong;

std::atomic<bool> stopRequested;
std::atomic<bool> busy;
std::atomic<bool> threadFinished{true};
// Never destroyed with the program: a process that ends while the music
// plays (as the show does on a quit message) must not stop on a live thread.
std::thread* audioThread;

// A timing record in one word, so a reader never sees half of one:
// bits 0..31 timeMs, 32..39 order, 40..47 row.
uint64_t packTiming(int timeMs, int order, int row)
{
    return uint64_t(uint32_t(timeMs)) | uint64_t(order & 255) << 32 | uint64_t(row & 255) << 40;
}

void configure(int sampleRate)
{
    output.sampleRate = sampleRate;
    output.invSampleRate = 1.0f / float(sampleRate);
    output.blockFrames = (sampleRate * 20 / 1000 + 3) / 4 * 4;
    output.ringFrames = (OutputBufferMs / 20) * output.blockFrames * 2;
    output.ringBlocks = output.ringFrames / output.blockFrames;
    output.rampFrames = sampleRate * 128 / 44100;
    output.invRampFrames = 1.0f / float(output.rampFrames);
}

void clearVoices()
{
    for (int i = 0; i < VoiceSlots; ++i) {
        voices[i] = Voice{};
        voices[i].index = i;
        voices[i].step = uint64_t(1) << 32;
    }
}

void releaseWaveBuffer()
{
    std::free(waveBuffer);
    waveBuffer = nullptr;
}

// playSong's reset and buffers, shared with the offline render.
bool startPlayback(Song* song)
{
    song->nextOrder = -1;
    song->nextRow = -1;
    song->globalVolume = song->defaultGlobalVolume;
    song->speed = song->defaultSpeed;
    song->row = 0;
    song->orderPos = 0;
    song->tickFramesLeft = 0;
    song->tick = 0;
    song->timeMs = 0;
    setBpm(song, song->defaultBpm);

    const int count = song->channelCount < MaxChannels ? song->channelCount : MaxChannels;
    for (int c = 0; c < count; ++c) {
        channels[c] = Channel{};
        channels[c].voice = &voices[c];
    }
    currentSong = song;

    const size_t frames = size_t(output.ringFrames);
    timing = new std::atomic<uint64_t>[size_t(output.ringBlocks)];
    for (int b = 0; b < output.ringBlocks; ++b) timing[b].store(0, std::memory_order_relaxed);
    waveBuffer = static_cast<int16_t*>(std::calloc(frames * 2, sizeof(int16_t)));
    mixBuffer = static_cast<float*>(platformAlignedAlloc(32, frames * 2 * sizeof(float)));
    if (!waveBuffer || !mixBuffer) return false;
    std::memset(mixBuffer, 0, frames * 2 * sizeof(float));
    writeIndex = 0;
    playIndex.store(0);
    return true;
}

void audioThreadMain()
{
    // Time-critical where the system grants it; the 2 s ring absorbs the rest.
    platformRaiseThreadPriority();
    while (!stopRequested.load()) {
        const uint64_t frame = soundDevice.position() / 4;
        const int playing = int((frame % uint64_t(output.ringFrames)) / uint64_t(output.blockFrames));
        // Late wake-ups render every block the device has left behind, in one go.
        while (writeIndex != playing) {
            busy.store(true);
            // Moved on before the refill, so the record being read is never the one rewritten.
            playIndex.store((playIndex.load() + 1) % output.ringBlocks);
            fillBlock();
            soundDevice.publish();
            busy.store(false);
        }
        platformSleep(5);
    }
    threadFinished.store(true);
}

void waitWhileBusy()
{
    while (busy.load()) {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }
}

}  // namespace

void music::fillBlock()
{
    Song* song = currentSong;
    const int blockFrames = output.blockFrames;
    float* slot = mixBuffer + size_t(writeIndex) * size_t(blockFrames) * 2;
    std::memset(slot, 0, size_t(blockFrames) * 2 * sizeof(float));

    int left = song->tickFramesLeft;
    int done = 0;
    while (done < blockFrames) {
        if (left == 0) {
            if (song->tickRoutine) song->tickRoutine(song);
            left = song->tickFrames;   // read after the tick: a tempo change applies to this tick
        }
        const int n = left < blockFrames - done ? left : blockFrames - done;
        mixVoices(slot + 2 * done, n);
        // Truncated per piece, so the clock runs behind real time; deliberate, the show is timed by it.
        song->timeMs += int(double(n) * double(output.invSampleRate) * 1000.0);
        done += n;
        left -= n;
    }
    timing[writeIndex].store(packTiming(song->timeMs, song->orderPos, song->row), std::memory_order_release);
    song->tickFramesLeft = left;
    floatToPcm16(waveBuffer + size_t(writeIndex) * size_t(blockFrames) * 2, slot, blockFrames);
    writeIndex = (writeIndex + 1) % output.ringBlocks;
}

bool openOutput(int sampleRate)
{
    closeOutput();
    if (sampleRate < MinSampleRate || sampleRate > MaxSampleRate) return false;
    output.sampleRate = sampleRate;
    if (!soundDevice.open(sampleRate)) return false;
    deviceOpen = true;
    configure(sampleRate);
    clearVoices();
    return true;
}

void closeOutput()
{
    if (deviceOpen) {
        soundDevice.reset();
        soundDevice.close();
    }
    deviceOpen = false;
    ringStarted = false;
    // The device has let go of the ring only now.
    releaseWaveBuffer();
}

bool playSong(Song* song)
{
    if (!song) return false;
    stopSong(song);
    if (!deviceOpen) return false;
    if (ringStarted) {
        // A second play: the device lets go of the old ring and starts again from byte 0.
        soundDevice.reset();
        ringStarted = false;
    }
    releaseWaveBuffer();
    if (!startPlayback(song)) {
        stopSong(song);
        return false;
    }
    do {
        fillBlock();
    } while (writeIndex != 0);
    soundDevice.start(waveBuffer, output.ringFrames * 4);
    ringStarted = true;

    stopRequested.store(false);
    // Cleared here, not only by the thread, so a stopSong right away still waits for it.
    threadFinished.store(false);
    audioThread = new std::thread(audioThreadMain);
    return true;
}

bool stopSong(Song* song)
{
    if (!song) return false;
    stopRequested.store(true);
    waitWhileBusy();
    if (audioThread) {
        while (!threadFinished.load()) platformSleep(50);
        audioThread->join();
        delete audioThread;
        audioThread = nullptr;
    }
    // The wave buffer stays: the device keeps repeating it until closeOutput.
    platformAlignedFree(mixBuffer);
    mixBuffer = nullptr;
    currentSong = nullptr;
    delete[] timing;
    timing = nullptr;
    return true;
}

void freeSong(Song* song)
{
    waitWhileBusy();
    stopSong(song);
    releaseSong(song);
}

namespace {

SongTiming readTiming(const Song* song)
{
    if (!song || !timing) return SongTiming{};
    // Read again if the audio thread moved on meanwhile: the record may then be a refill.
    for (;;) {
        const int index = playIndex.load();
        const uint64_t record = timing[index].load(std::memory_order_acquire);
        if (playIndex.load() != index) continue;
        return SongTiming{int(uint32_t(record)), int((record >> 32) & 255), int((record >> 40) & 255)};
    }
}

}  // namespace

int getSongTime(const Song* song)
{
    return readTiming(song).timeMs;
}

int getSongOrder(const Song* song)
{
    return readTiming(song).order;
}

int getSongRow(const Song* song)
{
    return readTiming(song).row;
}

bool startOfflineRender(Song* song, int sampleRate)
{
    if (!song || sampleRate < MinSampleRate || sampleRate > MaxSampleRate) return false;
    stopSong(song);
    releaseWaveBuffer();
    configure(sampleRate);
    clearVoices();
    if (!startPlayback(song)) {
        stopSong(song);
        return false;
    }
    return true;
}

bool renderNextBlock(SongBlock* block)
{
    if (!currentSong || !timing || audioThread) return false;
    const int index = writeIndex;
    fillBlock();
    playIndex.store(index);
    const SongTiming t = readTiming(currentSong);
    block->pcm = waveBuffer + size_t(index) * size_t(output.blockFrames) * 2;
    block->frames = output.blockFrames;
    block->timeMs = t.timeMs;
    block->order = t.order;
    block->row = t.row;
    return true;
}
