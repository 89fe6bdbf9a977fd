// The frame loop of one mixer run, twice: the plain loop that defines the
// result, and an AVX2 loop over eight frames of the voice at once that
// performs the very same single-precision operations in the same order.
#include "music/music_local.h"

#include <cstddef>
#include <immintrin.h>

namespace {

// Frames [first, run.frames) of the run, one at a time.
void mixFrames(const MixRun& run, int first)
{
    uint64_t position = run.backward ? run.position - uint64_t(first) * run.step
                                     : run.position + uint64_t(first) * run.step;
    float* out = run.destination;
    for (int j = first; j < run.frames; ++j) {
        const size_t i = size_t(position >> 32);
        const float t = float(uint32_t(position)) * 0x1p-32f;
        const int a = run.data[i];
        const int b = run.data[i + 1];   // the guard point or the slack past the last frame
        const float s = float(a) + float(b - a) * t;
        const float gl = run.leftGains ? run.leftGains[j] : run.leftGain;
        const float gr = run.rightGains ? run.rightGains[j] : run.rightGain;
        out[2 * j] += s * gl;
        out[2 * j + 1] += s * gr;
        position = run.backward ? position - run.step : position + run.step;
    }
}

__attribute__((target("avx2"))) void mixFramesAvx2(const MixRun& run)
{
    const int frames = run.frames;
    const uint64_t step = run.backward ? uint64_t(0) - run.step : run.step;   // modular: backward adds -step
    const uint64_t p = run.position;
    // Positions of eight consecutive frames, split into fraction and frame index lanes.
    alignas(32) uint32_t f0[8], i0[8];
    for (int k = 0; k < 8; ++k) {
        const uint64_t q = p + uint64_t(k) * step;
        f0[k] = uint32_t(q);
        i0[k] = uint32_t(q >> 32);
    }
    __m256i fraction = _mm256_load_si256(reinterpret_cast<const __m256i*>(f0));
    __m256i index = _mm256_load_si256(reinterpret_cast<const __m256i*>(i0));
    const uint64_t step8 = 8 * step;
    const __m256i fractionStep = _mm256_set1_epi32(int(uint32_t(step8)));
    const __m256i indexStep = _mm256_set1_epi32(int(uint32_t(step8 >> 32)));
    const __m256i sign = _mm256_set1_epi32(int(0x80000000u));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256 two16 = _mm256_set1_ps(65536.0f);
    const __m256 twoMinus32 = _mm256_set1_ps(0x1p-32f);
    const __m256 leftGain = _mm256_set1_ps(run.leftGain);
    const __m256 rightGain = _mm256_set1_ps(run.rightGain);
    const int* base = reinterpret_cast<const int*>(run.data);
    const bool window = !run.backward && run.step < (uint64_t(15) << 29);   // 1.875
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i seven = _mm256_set1_epi32(7);
    uint64_t scalar = p;
    float* out = run.destination;
    int j = 0;
    for (; j + 8 <= frames; j += 8) {
        __m256i first, second;
        const uint32_t lowest = uint32_t(scalar >> 32);
        if (window && size_t(lowest) + 16 <= run.bufferFrames) {
            // Eight frames at steps below 1.875 lie within 16 frames of the
            // first: one load and two-table permutes instead of a gather.
            const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.data + lowest));
            const __m256i table0 = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(w));
            const __m256i table1 = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(w, 1));
            const __m256i offset = _mm256_sub_epi32(index, _mm256_set1_epi32(int(lowest)));
            const __m256i offset1 = _mm256_add_epi32(offset, one);
            first = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(table0, offset),
                                       _mm256_permutevar8x32_epi32(table1, offset), _mm256_cmpgt_epi32(offset, seven));
            second = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(table0, offset1),
                                        _mm256_permutevar8x32_epi32(table1, offset1), _mm256_cmpgt_epi32(offset1, seven));
        } else {
            // One 32-bit load per frame brings frame i and frame i + 1.
            const __m256i pair = _mm256_i32gather_epi32(base, index, 2);
            first = _mm256_srai_epi32(_mm256_slli_epi32(pair, 16), 16);
            second = _mm256_srai_epi32(pair, 16);
        }
        scalar += step8;
        // The fraction as a float, rounded once: both halves convert exactly, their sum rounds.
        const __m256 high = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(fraction, 16)), two16);
        const __m256 low = _mm256_cvtepi32_ps(_mm256_and_si256(fraction, low16));
        const __m256 t = _mm256_mul_ps(_mm256_add_ps(high, low), twoMinus32);
        const __m256 s = _mm256_add_ps(_mm256_cvtepi32_ps(first),
                                       _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(second, first)), t));
        __m256 left, right;
        if (run.leftGains) {
            left = _mm256_mul_ps(s, _mm256_loadu_ps(run.leftGains + j));
            right = _mm256_mul_ps(s, _mm256_loadu_ps(run.rightGains + j));
        } else {
            left = _mm256_mul_ps(s, leftGain);
            right = _mm256_mul_ps(s, rightGain);
        }
        const __m256 interleaved0 = _mm256_unpacklo_ps(left, right);   // frames 0 1 | 4 5
        const __m256 interleaved1 = _mm256_unpackhi_ps(left, right);   // frames 2 3 | 6 7
        float* o = out + 2 * j;
        _mm256_storeu_ps(o, _mm256_add_ps(_mm256_loadu_ps(o), _mm256_permute2f128_ps(interleaved0, interleaved1, 0x20)));
        _mm256_storeu_ps(o + 8,
                         _mm256_add_ps(_mm256_loadu_ps(o + 8), _mm256_permute2f128_ps(interleaved0, interleaved1, 0x31)));
        // 64-bit positions kept as 32-bit halves: the carry out of the fraction goes to the index.
        const __m256i next = _mm256_add_epi32(fraction, fractionStep);
        const __m256i carry = _mm256_cmpgt_epi32(_mm256_xor_si256(fraction, sign), _mm256_xor_si256(next, sign));
        fraction = next;
        index = _mm256_sub_epi32(_mm256_add_epi32(index, indexStep), carry);
    }
    mixFrames(run, j);
}

bool detectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool hasAvx2 = detectAvx2();

}  // namespace

void mixRunPlain(const MixRun& run)
{
    mixFrames(run, 0);
}

bool fastMixAvailable()
{
    return hasAvx2;
}

void mixRunFast(const MixRun& run)
{
    // The gather takes signed 32-bit frame indices.
    const uint64_t travel = uint64_t(run.frames) * run.step;
    const uint64_t last = run.backward ? run.position : run.position + travel;
    if (!hasAvx2 || (last >> 32) >= (uint64_t(1) << 31) - 2) {
        mixFrames(run, 0);
        return;
    }
    mixFramesAvx2(run);
}
