// Sound output over SDL2: the looping ring played through SDL's callback,
// which copies from the ring at its own cursor; or the null output where no
// device opens or the driver does not keep real time.
#include "platform/platform.h"
#include "platform/linux/platform_local.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstring>

using namespace platform;

namespace {

struct SoundState {
    bool open;
    bool null;
    int sampleRate;
    SDL_AudioDeviceID device;
    // Set under SDL's device lock, read by the callback.
    const uint8_t* ring;
    uint32_t ringBytes;
    uint32_t cursor;
    uint64_t delivered;     // bytes handed to the device so far (callback only)
    // The null output's start, from the monotonic clock; negative when stopped.
    double nullStart = -1.0;
};
SoundState sound;
std::atomic<bool> forceNull;
const char* soundFailure = "";

// What the last callback did, published to the position reader through a
// sequence count (odd while it is being written).
std::atomic<uint32_t> sequence;
std::atomic<uint64_t> callbackStart;    // bytes delivered before the last callback
std::atomic<uint64_t> callbackNs;       // when it ran
std::atomic<uint32_t> callbackBytes;    // how many it delivered
std::atomic<uint64_t> lastPosition;     // never report less than before
std::atomic<uint64_t> published;        // ring writes made visible to the callback

uint64_t nowNs()
{
    return uint64_t(platformSeconds() * 1e9);
}

void publishCallback(uint64_t start, uint32_t bytes)
{
    // Release stores keep the odd count ahead of the fields for any reader
    // that sees one of them (a form ThreadSanitizer follows, unlike fences).
    const uint32_t s = sequence.load(std::memory_order_relaxed);
    sequence.store(s + 1, std::memory_order_relaxed);
    callbackStart.store(start, std::memory_order_release);
    callbackNs.store(nowNs(), std::memory_order_release);
    callbackBytes.store(bytes, std::memory_order_release);
    sequence.store(s + 2, std::memory_order_release);
}

void SDLCALL fillFromRing(void*, Uint8* stream, int length)
{
    published.load(std::memory_order_acquire);
    if (!sound.ring || sound.ringBytes == 0) {
        std::memset(stream, 0, size_t(length));
        return;
    }
    const uint64_t start = sound.delivered;
    int done = 0;
    while (done < length) {
        uint32_t n = sound.ringBytes - sound.cursor;
        if (n > uint32_t(length - done)) n = uint32_t(length - done);
        std::memcpy(stream + done, sound.ring + sound.cursor, n);
        sound.cursor = (sound.cursor + n) % sound.ringBytes;
        done += int(n);
    }
    sound.delivered += uint64_t(length);
    publishCallback(start, uint32_t(length));
}

void clearPosition()
{
    publishCallback(0, 0);
    callbackNs.store(0, std::memory_order_relaxed);
    lastPosition.store(0);
}

bool isDriver(const char* driver, const char* name)
{
    return driver && std::strcmp(driver, name) == 0;
}

enum DeviceOutcome { DeviceOpen, DeviceMissing, DeviceKeepsNoTime };

DeviceOutcome openDevice(int sampleRate)
{
    quietLibraryMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DeviceMissing;
    // These drivers run their callbacks by a timer that drifts from real time.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || isDriver(driver, "dummy") || isDriver(driver, "disk")) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return driver ? DeviceKeepsNoTime : DeviceMissing;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = fillFromRing;
    sound.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (sound.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DeviceMissing;
    }
    return DeviceOpen;
}

}  // namespace

bool platformSoundOpen(int sampleRate)
{
    platformSoundClose();
    if (sampleRate < 8000 || sampleRate > 192000) return false;
    sound.sampleRate = sampleRate;
    soundFailure = "";
    const DeviceOutcome device = forceNull.load() ? DeviceKeepsNoTime : openDevice(sampleRate);
    sound.null = device != DeviceOpen;
    if (device == DeviceMissing) soundFailure = "no sound device: playing silently";
    sound.open = true;
    clearPosition();
    return true;
}

void platformSoundStart(const int16_t* ring, int bytes)
{
    if (!sound.open) return;
    clearPosition();
    if (sound.null) {
        sound.nullStart = platformSeconds();
        return;
    }
    SDL_LockAudioDevice(sound.device);
    sound.ring = reinterpret_cast<const uint8_t*>(ring);
    sound.ringBytes = uint32_t(bytes);
    sound.cursor = 0;
    sound.delivered = 0;
    SDL_UnlockAudioDevice(sound.device);
    SDL_PauseAudioDevice(sound.device, 0);
}

void platformSoundPublish()
{
    published.fetch_add(1, std::memory_order_release);
}

uint64_t platformSoundPosition()
{
    if (!sound.open) return 0;
    uint64_t position = 0;
    if (sound.null) {
        if (sound.nullStart < 0) return 0;
        const double seconds = platformSeconds() - sound.nullStart;
        position = uint64_t(seconds * sound.sampleRate) * 4;
    } else {
        uint64_t start, ns;
        uint32_t bytes, before, after;
        do {
            before = sequence.load(std::memory_order_acquire);
            // Acquire loads keep the second count read after the fields.
            start = callbackStart.load(std::memory_order_acquire);
            ns = callbackNs.load(std::memory_order_acquire);
            bytes = callbackBytes.load(std::memory_order_acquire);
            after = sequence.load(std::memory_order_relaxed);
        } while ((before & 1) || before != after);
        if (ns == 0) return 0;
        // Smoothed between callbacks: the bytes of the last one play out over its length.
        const uint64_t elapsed = nowNs() - ns;
        uint64_t extra = elapsed * uint64_t(sound.sampleRate) / 1000000000u * 4;
        if (extra > bytes) extra = bytes;
        position = start + extra;
    }
    uint64_t last = lastPosition.load();
    while (position > last && !lastPosition.compare_exchange_weak(last, position)) {
    }
    return position > last ? position : last;
}

void platformSoundReset()
{
    if (!sound.open) return;
    sound.nullStart = -1.0;
    if (!sound.null) {
        SDL_PauseAudioDevice(sound.device, 1);
        SDL_LockAudioDevice(sound.device);
        sound.ring = nullptr;
        sound.ringBytes = 0;
        sound.cursor = 0;
        sound.delivered = 0;
        SDL_UnlockAudioDevice(sound.device);
    }
    clearPosition();
}

void platformSoundClose()
{
    if (!sound.open) return;
    platformSoundReset();
    if (!sound.null) {
        SDL_CloseAudioDevice(sound.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    sound = SoundState{};
}

const char* platformSoundFailure()
{
    return soundFailure;
}

bool platformSoundIsNull()
{
    return sound.open && sound.null;
}

void platformSoundForceNull(bool force)
{
    forceNull.store(force);
}
