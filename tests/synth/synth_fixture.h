// Patches for the synth tests, written as patch sources.
#pragma once

#include "synth/synth_local.h"
#include "tools/contentc/contentc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace synth;

// Compiles `text` (records after the header line) into bytes padded to the longest patch.
inline std::vector<uint8_t> patchFromText(const std::string& body, uint32_t length)
{
    Diagnostics diag;
    diag.echo = false;
    std::vector<uint8_t> bytes;
    int instrument = 0;
    const std::string text = "patch instrument=0 sampleLength=" + std::to_string(length) + "\n" + body;
    EXPECT_TRUE(compilePatchText("test.txt", text, &bytes, &instrument, diag))
        << (diag.messages.empty() ? "" : diag.messages[0]);
    bytes.resize(MaxPatchBytes, 0);
    return bytes;
}

// Renders a patch from a fresh cursor and returns its float mix.
inline std::vector<float> renderText(const std::string& body, uint32_t length)
{
    const std::vector<uint8_t> bytes = patchFromText(body, length);
    SynthState state;
    decodePatch(&state, bytes.data(), uint32_t(bytes.size()));
    segmentCursor = 0;
    float* mix = renderPatch(&state);
    std::vector<float> out(mix, mix + length);
    std::free(mix);
    return out;
}

// An instrument's 16-bit sample as the callback writes it, from a fresh cursor.
inline std::vector<int16_t> instrumentSample(int instrument)
{
    SynthState state;
    EXPECT_TRUE(readPatch(&state, instrument));
    std::vector<int16_t> points(state.patch.sampleLength + 8, 0);
    segmentCursor = 0;
    synthSampleCallback(points.data(), int(state.patch.sampleLength * 2), 16, instrument, 0);
    points.resize(state.patch.sampleLength);
    return points;
}
