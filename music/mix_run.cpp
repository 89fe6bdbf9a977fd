// The frame loop of one mixer run, twice: the plain loop that defines the
// result, and an AVX2 loop over eight frames of the voice at once that
// performs the very same single-precision operations in the same order.
// The size build (SELVATRIX_PLAIN_MIX) leaves the AVX2 loop out.
#include "music/music_local.h"

#include <cstddef>
#include <cstring>
#include <immintrin.h>

using namespace music;

namespace {

// Every frame of the run, one at a time; the ramp's gains summed as they go.
template <bool ramp>
RunGains mixFrames(const MixRun& run)
{
    uint64_t position = run.position;
    float gl = run.leftGain;
    float gr = run.rightGain;
    float* out = run.destination;
    for (int j = 0; j < run.frames; ++j) {
        const size_t i = size_t(position >> 32);
        const float t = float(uint32_t(position)) * 0x1p-32f;
        const int a = run.data[i];
        const int b = run.data[i + 1];   // the guard point or the slack past the last frame
        const float s = float(a) + float(b - a) * t;
        out[2 * j] += s * gl;
        out[2 * j + 1] += s * gr;
        if constexpr (ramp) {
            gl += run.leftRampStep;
            gr += run.rightRampStep;
        }
        position = run.backward ? position - run.step : position + run.step;
    }
    return RunGains{gl, gr};
}

RunGains mixFrames(const MixRun& run)
{
    return run.ramping ? mixFrames<true>(run) : mixFrames<false>(run);
}

#ifndef SELVATRIX_PLAIN_MIX
// The ramp's gains frame by frame, left and right interleaved as in the mix
// buffer: the plain loop's serial float sums, both sides at once.
RunGains fillRampGains(const MixRun& run, float* gains)
{
    __m128 g = _mm_setr_ps(run.leftGain, run.rightGain, 0.0f, 0.0f);
    const __m128 step = _mm_setr_ps(run.leftRampStep, run.rightRampStep, 0.0f, 0.0f);
    for (int j = 0; j < run.frames; ++j) {
        _mm_storel_pi(reinterpret_cast<__m64*>(gains + 2 * j), g);
        g = _mm_add_ps(g, step);
    }
    alignas(16) float reached[4];
    _mm_store_ps(reached, g);
    return RunGains{reached[0], reached[1]};
}

// The loop's state: the 32.32 positions of the eight frames, whose integer
// parts pick the frames read, and their fractions again in vector lanes, in
// the lane order 0 1 4 5 2 3 6 7 that unpacks straight into the mix
// buffer's left and right pairs.
struct Group {
    uint64_t q0, q1, q2, q3, q4, q5, q6, q7;
    __m256i fraction;
};

// Frames i and i + 1 as one 32-bit word (little-endian: i in the low half),
// the guard point or slack standing in past the last frame, as in the plain
// loop. Eight such loads cost less than one AVX2 gather, which some
// processors (Zen 2 among them) run as slow microcode.
inline int framePair(const int16_t* data, uint64_t position)
{
    int pair;
    std::memcpy(&pair, data + (position >> 32), sizeof pair);
    return pair;
}

// Eight frames of the run into `out`: all of them, or in the last group the
// first `count`, with no frame past the run read and no float past it stored.
template <bool ramp, bool last>
__attribute__((target("avx2"))) inline void mixGroup(const int16_t* data, const Group& g, float* out,
                                                     const float* gains, __m256 constantGains, int count)
{
    // A frame past the run reads frame 0's pair instead; its lanes are not stored.
    auto at = [&](int k, uint64_t q) { return !last || k < count ? q : g.q0; };
    const __m256i pair = _mm256_setr_epi32(
        framePair(data, g.q0), framePair(data, at(1, g.q1)), framePair(data, at(4, g.q4)), framePair(data, at(5, g.q5)),
        framePair(data, at(2, g.q2)), framePair(data, at(3, g.q3)), framePair(data, at(6, g.q6)),
        framePair(data, at(7, g.q7)));
    // Frame i, and frame i + 1 minus frame i, exactly: 16-bit products summed in 32 bits.
    const __m256i first = _mm256_madd_epi16(pair, _mm256_set1_epi32(0x00000001));
    const __m256i difference = _mm256_madd_epi16(pair, _mm256_set1_epi32(0x0001FFFF));

    // The fraction as a float, rounded once: both halves scale exactly, their sum rounds.
    const __m256 high = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(g.fraction, 16)), _mm256_set1_ps(0x1p-16f));
    const __m256 low = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(g.fraction, _mm256_set1_epi32(0xFFFF))),
                                     _mm256_set1_ps(0x1p-32f));
    const __m256 t = _mm256_add_ps(high, low);
    const __m256 s = _mm256_add_ps(_mm256_cvtepi32_ps(first), _mm256_mul_ps(_mm256_cvtepi32_ps(difference), t));

    // Each value twice, once per side: frames 0 0 1 1 2 2 3 3 and 4 4 5 5 6 6 7 7.
    const __m256 add0 = _mm256_mul_ps(_mm256_unpacklo_ps(s, s), ramp ? _mm256_loadu_ps(gains) : constantGains);
    const __m256 add1 = _mm256_mul_ps(_mm256_unpackhi_ps(s, s), ramp ? _mm256_loadu_ps(gains + 8) : constantGains);
    if constexpr (!last) {
        _mm256_storeu_ps(out, _mm256_add_ps(_mm256_loadu_ps(out), add0));
        _mm256_storeu_ps(out + 8, _mm256_add_ps(_mm256_loadu_ps(out + 8), add1));
    } else {
        // Loaded under a mask (no float past the run is touched), summed, and
        // stored through a scratch copy a frame at a time.
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i mask0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * count), lane);
        const __m256i mask1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * count - 8), lane);
        alignas(32) float sums[16];
        _mm256_store_ps(sums, _mm256_add_ps(_mm256_maskload_ps(out, mask0), add0));
        _mm256_store_ps(sums + 8, _mm256_add_ps(_mm256_maskload_ps(out + 8, mask1), add1));
        std::memcpy(out, sums, 2 * size_t(count) * sizeof(float));
    }
}

template <bool ramp>
__attribute__((target("avx2"))) void mixAvx2(const MixRun& run, const float* gains)
{
    const uint64_t step = run.backward ? uint64_t(0) - run.step : run.step;   // modular: backward adds -step
    const uint64_t p = run.position;
    Group g;
    g.q0 = p;
    g.q1 = p + step;
    g.q2 = p + 2 * step;
    g.q3 = p + 3 * step;
    g.q4 = p + 4 * step;
    g.q5 = p + 5 * step;
    g.q6 = p + 6 * step;
    g.q7 = p + 7 * step;
    g.fraction = _mm256_setr_epi32(int(uint32_t(g.q0)), int(uint32_t(g.q1)), int(uint32_t(g.q4)), int(uint32_t(g.q5)),
                                   int(uint32_t(g.q2)), int(uint32_t(g.q3)), int(uint32_t(g.q6)), int(uint32_t(g.q7)));
    const uint64_t step8 = 8 * step;
    const __m256i fractionStep = _mm256_set1_epi32(int(uint32_t(step8)));   // the fractions wrap as the positions carry
    const __m256 constantGains = _mm256_setr_ps(run.leftGain, run.rightGain, run.leftGain, run.rightGain, run.leftGain,
                                                run.rightGain, run.leftGain, run.rightGain);
    const int16_t* data = run.data;
    float* out = run.destination;
    const int frames = run.frames;
    int j = 0;
    for (; j + 8 <= frames; j += 8) {
        mixGroup<ramp, false>(data, g, out + 2 * j, gains + 2 * j, constantGains, 8);
        g.q0 += step8;
        g.q1 += step8;
        g.q2 += step8;
        g.q3 += step8;
        g.q4 += step8;
        g.q5 += step8;
        g.q6 += step8;
        g.q7 += step8;
        g.fraction = _mm256_add_epi32(g.fraction, fractionStep);
    }
    if (j < frames) mixGroup<ramp, true>(data, g, out + 2 * j, gains + 2 * j, constantGains, frames - j);
}

__attribute__((target("avx2"))) RunGains mixRunAvx2(const MixRun& run)
{
    if (!run.ramping) {
        mixAvx2<false>(run, nullptr);
        return RunGains{run.leftGain, run.rightGain};
    }
    // Computed ahead: the gains are a serial sum, the frame loop runs in vectors.
    alignas(32) float gains[2 * (MaxRampFrames + 8)];
    const RunGains reached = fillRampGains(run, gains);
    for (int k = 2 * run.frames; k < 2 * run.frames + 16; ++k) gains[k] = 0.0f;   // read past the run, not stored
    mixAvx2<true>(run, gains);
    return reached;
}

bool detectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool hasAvx2 = detectAvx2();
#else
constexpr bool hasAvx2 = false;
RunGains mixRunAvx2(const MixRun& run)
{
    return mixFrames(run);
}
#endif

}  // namespace

RunGains music::mixRunReference(const MixRun& run)
{
    return mixFrames(run);
}

bool music::fastMixAvailable()
{
    return hasAvx2;
}

RunGains music::mixRunFast(const MixRun& run)
{
    if (!hasAvx2 || run.frames <= 0 || (run.ramping && run.frames > MaxRampFrames)) return mixFrames(run);
    return mixRunAvx2(run);
}
