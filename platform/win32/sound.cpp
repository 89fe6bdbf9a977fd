// Sound output through wave-out: the ring handed to the device as one buffer
// it loops over endlessly, and its byte position; or the null output where
// no device opens, silent, its position advancing with the clock.
#include "platform/win32/win32_local.h"
#include "platform/platform.h"

#include <mmsystem.h>

#include <atomic>
#include <mutex>

using namespace platform;

namespace {
struct SoundState {
    bool open;
    bool null;
    int sampleRate;
    HWAVEOUT device;
    WAVEHDR header;
    bool prepared;
    bool finePeriod;           // timeBeginPeriod(1) is in force
    uint32_t ringBytes;
    WidenedPosition position;
    double nullStart = -1.0;   // the null output's start; negative when stopped
    bool noDevice;             // the null output stands in because no device opened
};
SoundState sound;
std::mutex deviceMutex;        // the audio thread's position reads against the main thread's calls
std::atomic<bool> forceNull;
std::atomic<uint64_t> lastPosition;   // never report less than before

bool openDevice(int sampleRate)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = DWORD(sampleRate);
    format.nAvgBytesPerSec = DWORD(sampleRate) * 4;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    return waveOutOpen(&sound.device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
}
}

uint64_t platform::widenPosition(WidenedPosition* state, uint32_t raw, uint32_t ringBytes)
{
    uint32_t moved = raw - state->lastRaw;   // modulo 2^32: a count that wrapped still moved forward
    // Backwards by less than half the count's range is no wrap: the device
    // started counting again at the ring's start.
    if (raw < state->lastRaw && state->lastRaw - raw < 0x80000000u && ringBytes > 0)
        moved = raw + (ringBytes - state->lastRaw % ringBytes) % ringBytes;
    state->lastRaw = raw;
    state->total += moved;
    return state->total;
}

bool platformSoundOpen(int sampleRate)
{
    platformSoundClose();
    if (sampleRate < 8000 || sampleRate > 192000) return false;
    std::lock_guard<std::mutex> lock(deviceMutex);
    sound = SoundState{};
    sound.sampleRate = sampleRate;
    sound.null = forceNull.load() || !openDevice(sampleRate);
    sound.noDevice = sound.null && !forceNull.load();
    sound.open = true;
    lastPosition.store(0);
    return true;
}

void platformSoundStart(const int16_t* ring, int bytes)
{
    std::lock_guard<std::mutex> lock(deviceMutex);
    if (!sound.open) return;
    lastPosition.store(0);
    sound.position = WidenedPosition{};
    sound.ringBytes = uint32_t(bytes);
    // The audio thread sleeps 5 ms between polls: the timer's default 15.6 ms would be its step.
    if (!sound.finePeriod) sound.finePeriod = timeBeginPeriod(1) == TIMERR_NOERROR;
    if (sound.null) {
        sound.nullStart = platformSeconds();
        return;
    }
    sound.header = WAVEHDR{};
    // The device only reads the ring.
    sound.header.lpData = reinterpret_cast<LPSTR>(const_cast<int16_t*>(ring));
    sound.header.dwBufferLength = DWORD(bytes);
    sound.header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    sound.header.dwLoops = 0xFFFFFFFFu;
    if (waveOutPrepareHeader(sound.device, &sound.header, sizeof sound.header) == MMSYSERR_NOERROR) {
        sound.prepared = true;
        if (waveOutWrite(sound.device, &sound.header, sizeof sound.header) == MMSYSERR_NOERROR) return;
        waveOutUnprepareHeader(sound.device, &sound.header, sizeof sound.header);
        sound.prepared = false;
    }
    // A device that takes no buffer would hold the clock still: the null output stands in.
    waveOutClose(sound.device);
    sound.null = true;
    sound.noDevice = true;
    sound.nullStart = platformSeconds();
}

void platformSoundPublish()
{
    // The device reads the ring's memory directly: the writes before this are done.
    std::atomic_thread_fence(std::memory_order_release);
}

uint64_t platformSoundPosition()
{
    uint64_t position = 0;
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (!sound.open) return 0;
        if (sound.null) {
            if (sound.nullStart < 0) return 0;
            position = uint64_t((platformSeconds() - sound.nullStart) * sound.sampleRate) * 4;
        } else {
            if (!sound.prepared) return 0;
            MMTIME time{};
            time.wType = TIME_BYTES;
            if (waveOutGetPosition(sound.device, &time, sizeof time) != MMSYSERR_NOERROR || time.wType != TIME_BYTES)
                return lastPosition.load();
            position = widenPosition(&sound.position, time.u.cb, sound.ringBytes);
        }
    }
    uint64_t last = lastPosition.load();
    while (position > last && !lastPosition.compare_exchange_weak(last, position)) {
    }
    return position > last ? position : last;
}

void platformSoundReset()
{
    std::lock_guard<std::mutex> lock(deviceMutex);
    if (!sound.open) return;
    sound.nullStart = -1.0;
    if (!sound.null) {
        waveOutReset(sound.device);   // stops the loop; the position is 0 again
        if (sound.prepared) waveOutUnprepareHeader(sound.device, &sound.header, sizeof sound.header);
        sound.prepared = false;
    }
    if (sound.finePeriod) timeEndPeriod(1);
    sound.finePeriod = false;
    sound.position = WidenedPosition{};
    lastPosition.store(0);
}

void platformSoundClose()
{
    if (!sound.open) return;
    platformSoundReset();
    std::lock_guard<std::mutex> lock(deviceMutex);
    if (!sound.null) waveOutClose(sound.device);
    sound = SoundState{};
}

const char* platformSoundFailure()
{
    return sound.open && sound.noDevice ? "no sound device: playing silently" : "";
}

bool platformSoundIsNull()
{
    return sound.open && sound.null;
}

void platformSoundForceNull(bool force)
{
    forceNull.store(force);
}
