// The mixer: every sounding voice in runs that end at the request's end, the
// loop or sample boundary, or a volume ramp's end; loops wrap, ping-pong
// loops reflect, unlooped voices stop. The frame loop of a run is in
// mix_run.cpp (a plain one and a vectorised one giving the same floats).
#include "music/music_local.h"

#include <cmath>

#include <immintrin.h>

using namespace music;

Voice music::voices[VoiceSlots];

namespace {

using RunLoop = RunGains (*)(const MixRun& run);

// Steps from here on are outside the 24-bit boundary arithmetic.
constexpr uint64_t MaxStep = uint64_t(256) << 32;

// v / 255 for the target volumes 0..255, worked out once: a division per run would stall it.
struct VolumeGains {
    float gains[256];
};
VolumeGains makeVolumeGains()
{
    VolumeGains table;
    for (int v = 0; v < 256; ++v) table.gains[v] = float(v) / 255.0f;
    return table;
}
const VolumeGains volumeGains = makeVolumeGains();

float volumeGain(int volume)
{
    return unsigned(volume) < 256 ? volumeGains.gains[volume] : float(volume) / 255.0f;
}

void stopVoice(Voice& v)
{
    v.sample = nullptr;
    v.position = 0;
}

// Frames until the run reaches `boundary`, or -1 when it is out of reach within `remaining`.
int64_t framesToBoundary(const Voice& v, uint64_t distance, int remaining)
{
    if ((distance >> 32) >= (uint64_t(1) << 24)) return -1;
    // Distance and step each cut to 24 fractional bits, divided, rounded up.
    const uint64_t distance24 = distance >> 8;
    const uint64_t step24 = v.step >> 8;
    if (step24 == 0) return -1;
    // Out of reach when even `remaining` steps fall short, the usual case: no division
    // (no overflow: distance24 < 2^48, step24 < 2^32, remaining < 2^16).
    if (distance24 > uint64_t(remaining) * step24) return -1;
    uint64_t count = (distance24 + step24 - 1) / step24;
    // The cut can make the count 0 while the position is still short of the
    // boundary; the empty run would then wrap nothing and repeat for ever.
    if (count == 0 && distance != 0) count = 1;
    if (count > uint64_t(remaining) || count >= (uint64_t(1) << 32)) return -1;
    // The cut can also count one frame too many. Running forward that frame
    // reads just past the boundary, inside the guard point and slack; running
    // backward towards a loop starting at frame 0 it would read before the
    // sample: there the run ends a frame earlier and the reflection comes first.
    if (count > 1 && v.direction == Backward && (unsigned __int128)(count - 1) * v.step > v.position) --count;
    return int64_t(count);
}

// Forward: back by whole loop lengths until below the loop end.
void wrapForward(Voice& v, const Sample& s)
{
    const uint64_t loopEnd = (uint64_t(s.loopStart) + s.loopLength) << 32;
    const uint64_t loopLength = uint64_t(s.loopLength) << 32;
    if (v.position < loopEnd) return;
    const uint64_t times = (v.position - loopEnd) / loopLength + 1;
    v.position -= times * loopLength;
}

// Ping-pong: mirror about the end running forward, about the start running
// backward (never below the start), as often as the position is outside.
void reflect(Voice& v, const Sample& s)
{
    // Signed, wide: a backward run may end below frame 0.
    const __int128 start = __int128(s.loopStart) << 32;
    const __int128 end = (__int128(s.loopStart) + s.loopLength) << 32;
    __int128 position = v.direction == Backward && v.position > uint64_t(end)
                            ? __int128(v.position) - (__int128(1) << 64)
                            : __int128(v.position);
    for (;;) {
        if (v.direction == Forward && position >= end) {
            position = 2 * end - position - 1;
            v.direction = Backward;
        } else if (v.direction == Backward && position <= start) {
            // On the start itself too: left there running backward, the next
            // run would have no frames to the boundary and never move again.
            position = 2 * start - position - 1;
            if (position < start) position = start;
            v.direction = Forward;
        } else {
            break;
        }
    }
    v.position = uint64_t(position);
}

void mixVoice(Voice& v, float* destination, int frames, RunLoop runLoop)
{
    // Reachable only through extreme notes; such a voice stops rather than read out of bounds.
    if (v.step >= MaxStep) {
        stopVoice(v);
        return;
    }
    int remaining = frames;
    while (remaining > 0 && v.sample) {
        const Sample& s = *v.sample;

        // 1. Boundary: the loop end forward, the loop start backward.
        const uint64_t boundary =
            v.direction == Backward ? uint64_t(s.loopStart) << 32 : (uint64_t(s.loopStart) + s.loopLength) << 32;
        const uint64_t distance = v.direction == Backward ? v.position - boundary : boundary - v.position;
        int run = remaining;
        bool reaches = false;
        const int64_t count = framesToBoundary(v, distance, remaining);
        if (count >= 0) {
            run = int(count);
            reaches = true;
        }

        // 2. Ramp: continue the one in progress, or start one towards new targets.
        if (!(v.rampFramesLeft > 0 && v.leftVolume == v.lastLeftVolume && v.rightVolume == v.lastRightVolume)) {
            v.lastLeftVolume = v.leftVolume;
            v.lastRightVolume = v.rightVolume;
            const int dl = v.leftVolume - (v.leftLevel >> 8);
            const int dr = v.rightVolume - (v.rightLevel >> 8);
            v.leftRampStep = dl != 0 ? float(dl) / 255.0f * output.invRampFrames : 0.0f;
            v.rightRampStep = dr != 0 ? float(dr) / 255.0f * output.invRampFrames : 0.0f;
            if (dl != 0 || dr != 0) {
                v.rampFramesLeft = output.rampFrames;
            } else {
                v.rampFramesLeft = 0;
                v.leftLevel = v.leftVolume * 256;
                v.rightLevel = v.rightVolume * 256;
            }
        }
        const bool ramping = v.rampFramesLeft > 0;
        if (ramping && v.rampFramesLeft < run) {
            run = v.rampFramesLeft;
            reaches = false;
        }

        // 3. The run's frames.
        MixRun mix{};
        mix.data = s.data;
        mix.bufferFrames = size_t(s.length) + 8;
        mix.position = v.position;
        mix.step = v.step;
        mix.backward = v.direction == Backward;
        mix.frames = run;
        mix.destination = destination;
        if (ramping) {
            mix.ramping = true;
            mix.leftGain = float(v.leftLevel) / 256.0f / 255.0f;
            mix.rightGain = float(v.rightLevel) / 256.0f / 255.0f;
            mix.leftRampStep = v.leftRampStep;
            mix.rightRampStep = v.rightRampStep;
            // A run of no frames (a boundary met at once) leaves the gains where they are.
            const RunGains reached = run > 0 ? runLoop(mix) : RunGains{mix.leftGain, mix.rightGain};
            // 4. The gains reached become the levels.
            v.leftLevel = int(std::nearbyint(reached.left * 255.0f * 256.0f));
            v.rightLevel = int(std::nearbyint(reached.right * 255.0f * 256.0f));
            v.rampFramesLeft -= run;
            if (v.rampFramesLeft == 0) {
                v.leftRampStep = 0.0f;
                v.rightRampStep = 0.0f;
                v.leftLevel = v.leftVolume * 256;
                v.rightLevel = v.rightVolume * 256;
            }
        } else {
            mix.leftGain = volumeGain(v.leftVolume);
            mix.rightGain = volumeGain(v.rightVolume);
            // A silent voice (a faded-out note playing on) would add only
            // zeros, which change no sum that starts from +0: it just moves on.
            if (run > 0 && (v.leftVolume != 0 || v.rightVolume != 0)) runLoop(mix);
        }
        if (v.direction == Backward)
            v.position -= uint64_t(run) * v.step;
        else
            v.position += uint64_t(run) * v.step;
        destination += 2 * run;
        remaining -= run;

        // 5. At the boundary: wrap, reflect or stop.
        if (reaches) {
            if (s.loopMode == LoopForward)
                wrapForward(v, s);
            else if (s.loopMode == LoopPingPong)
                reflect(v, s);
            else
                stopVoice(v);
        }
    }
}

// Requests are taken in pieces short enough that no run can step past a
// boundary that the 24-bit arithmetic judged out of reach (callers ask for a
// block at most, far below this).
constexpr int MaxPieceFrames = 65535;

void mixAll(float* destination, int frames, RunLoop runLoop)
{
    if (frames <= 0 || !destination) return;
    for (int done = 0; done < frames; done += MaxPieceFrames) {
        const int n = frames - done < MaxPieceFrames ? frames - done : MaxPieceFrames;
        for (int s = 0; s < MixedVoiceSlots; ++s)
            if (voices[s].sample) mixVoice(voices[s], destination + 2 * done, n, runLoop);
    }
}

}  // namespace

void music::mixVoices(float* destination, int frames)
{
    mixAll(destination, frames, fastMixAvailable() ? mixRunFast : mixRunReference);
}

void music::mixVoicesReference(float* destination, int frames)
{
    mixAll(destination, frames, mixRunReference);
}

void music::floatToPcm16Reference(int16_t* destination, const float* source, int frames)
{
    if (frames <= 0 || !destination || !source) return;
    for (int i = 0; i < 2 * frames; ++i) {
        const float v = source[i];
        // Clamped before the conversion, which is undefined far outside 32 bits.
        if (v >= 32767.0f)
            destination[i] = 32767;
        else if (v <= -32768.0f)
            destination[i] = -32768;
        else
            destination[i] = int16_t(std::lrint(v));   // nearest, ties to even
    }
}

#ifndef SELVATRIX_PLAIN_MIX
namespace {

// Sixteen values at a time, as the SSE2 loop below does eight; returns how many it converted.
__attribute__((target("avx2"))) int floatToPcm16Avx2(int16_t* destination, const float* source, int count)
{
    const __m256 high = _mm256_set1_ps(32767.0f);
    const __m256 low = _mm256_set1_ps(-32768.0f);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256 a = _mm256_max_ps(_mm256_min_ps(_mm256_loadu_ps(source + i), high), low);
        const __m256 b = _mm256_max_ps(_mm256_min_ps(_mm256_loadu_ps(source + i + 8), high), low);
        // The pack works within 128-bit halves: a0-3 b0-3 a4-7 b4-7, put back in order.
        const __m256i packed = _mm256_packs_epi32(_mm256_cvtps_epi32(a), _mm256_cvtps_epi32(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return i;
}

}  // namespace
#endif

void music::floatToPcm16(int16_t* destination, const float* source, int frames)
{
    if (frames <= 0 || !destination || !source) return;
#ifndef SELVATRIX_PLAIN_MIX
    int i = fastMixAvailable() ? floatToPcm16Avx2(destination, source, 2 * frames) : 0;
#else
    int i = 0;
#endif
#if defined(__SSE2__)
    // Clamped in float, then converted in the default rounding mode (nearest,
    // ties to even): the same integers as the plain loop, eight at a time.
    const __m128 high = _mm_set1_ps(32767.0f);
    const __m128 low = _mm_set1_ps(-32768.0f);
    for (; i + 8 <= 2 * frames; i += 8) {
        const __m128 a = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(source + i), high), low);
        const __m128 b = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(source + i + 4), high), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i),
                         _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
    }
#endif
    if (i < 2 * frames) floatToPcm16Reference(destination + i, source + i, (2 * frames - i) / 2);
}
