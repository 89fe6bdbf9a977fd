// Texture generator: one benchmark per operator on a filled layer, and whole
// sets of scripts (the show's 25, and 25 shaped like them from fixtures)
// generated on one thread and on several.
#include "content/content.h"
#include "tests/texgen/script_fixtures.h"
#include "texgen/texgen_local.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace texgen;

namespace {
// The same seed gives the same layer for each filter, which keeps their figures comparable.
std::vector<uint32_t> noiseLayer(uint32_t seed)
{
    std::vector<uint32_t> layer(TexturePixels, 0);
    fractalNoise(layer.data(), seed, defaultRamp());
    return layer;
}

// Replaces the first two colours of the default ramp and leaves its other settings alone.
ColourRamp greyRamp()
{
    ColourRamp ramp = defaultRamp();
    ramp.colours[0] = 0x00303840;
    ramp.colours[1] = 0x00C0C8D0;
    return ramp;
}

// Generators draw into a fresh layer each time.
template <typename Draw>
void generator(benchmark::State& state, Draw draw)
{
    std::vector<uint32_t> layer(TexturePixels);
    for (auto _ : state) {
        // Clearing is part of the measured time. Without it, a generator that leaves some pixels
        // alone would find the previous pass's picture under its own.
        std::fill(layer.begin(), layer.end(), 0u);
        draw(layer.data());
        benchmark::DoNotOptimize(layer.data());
    }
}

// Filters work on a copy of a noise layer, with a second one as source.
template <typename Filter>
void filter(benchmark::State& state, Filter apply)
{
    const std::vector<uint32_t> start = noiseLayer(3), source = noiseLayer(7);
    std::vector<uint32_t> layer(TexturePixels);
    for (auto _ : state) {
        // Filters change the layer in place, so without this copy each pass would filter the
        // result of the one before. The sizes match, so the assignment reuses the layer's memory,
        // and its cost is in each filter's figure.
        layer = start;
        apply(layer.data(), source.data());
        benchmark::DoNotOptimize(layer.data());
    }
}
}

static void BM_cells(benchmark::State& s) { generator(s, [&](uint32_t* l) { cells(l, uint32_t(s.range(0)), 3, greyRamp()); }); }
BENCHMARK(BM_cells)->Arg(10)->Arg(100);
static void BM_radialGradient(benchmark::State& s) { generator(s, [](uint32_t* l) { radialGradient(l, 120, greyRamp()); }); }
BENCHMARK(BM_radialGradient);
static void BM_fractalNoise(benchmark::State& s) { generator(s, [](uint32_t* l) { fractalNoise(l, 3, greyRamp()); }); }
BENCHMARK(BM_fractalNoise);
static void BM_sinePlasma(benchmark::State& s) { generator(s, [](uint32_t* l) { sinePlasma(l, 2, 3, greyRamp()); }); }
BENCHMARK(BM_sinePlasma);
// The first argument takes the values the scripts below use: 1 in creditScript and 4 in
// floorScript.
static void BM_valueNoise(benchmark::State& s) { generator(s, [&](uint32_t* l) { valueNoise(l, uint32_t(s.range(0)), 3, greyRamp()); }); }
BENCHMARK(BM_valueNoise)->Arg(1)->Arg(4);
static void BM_text(benchmark::State& s)
{
    // Built once outside the timed draw. Capturing it by reference is fine because generator
    // finishes its loop before this function returns.
    ColourRamp white = defaultRamp();
    generator(s, [&](uint32_t* l) { text(l, 0xBAF50032, "FLOOR -0-", white); });
}
BENCHMARK(BM_text);
static void BM_whiteNoise(benchmark::State& s) { generator(s, [](uint32_t* l) { whiteNoise(l, 128, 3, greyRamp()); }); }
BENCHMARK(BM_whiteNoise);
static void BM_rectangle(benchmark::State& s) { generator(s, [](uint32_t* l) { rectangle(l, 0xFAFA0303, defaultRamp()); }); }
BENCHMARK(BM_rectangle);

static void BM_modulate(benchmark::State& s) { filter(s, [](uint32_t* t, const uint32_t* src) { modulate(t, src, 16); }); }
BENCHMARK(BM_modulate);
static void BM_colourise(benchmark::State& s)
{
    // The same operands as the OpColourise record in floorScript.
    filter(s, [](uint32_t* t, const uint32_t* src) { colourise(t, src, 0, 0x006D7A96, 1.0f, 0); });
}
BENCHMARK(BM_colourise);
static void BM_emboss(benchmark::State& s) { filter(s, [](uint32_t* t, const uint32_t* src) { emboss(t, src, 0); }); }
BENCHMARK(BM_emboss);
static void BM_invert(benchmark::State& s) { filter(s, [](uint32_t* t, const uint32_t* src) { invert(t, src); }); }
BENCHMARK(BM_invert);
static void BM_waveDistort(benchmark::State& s) { filter(s, [](uint32_t* t, const uint32_t* src) { waveDistort(t, src, 2, 3); }); }
BENCHMARK(BM_waveDistort);
static void BM_blur(benchmark::State& s)
{
    filter(s, [&](uint32_t* t, const uint32_t*) { blur(t, uint32_t(s.range(0)), uint32_t(s.range(1))); });
}
// 35 and 5 come from floorScript, 100 and 100 from skyScript. The last two pairs set one of the
// two sizes to zero, to time each direction without the other.
BENCHMARK(BM_blur)->Args({1, 1})->Args({35, 5})->Args({100, 100})->Args({0, 100})->Args({60, 0});
static void BM_mix(benchmark::State& s) { filter(s, [](uint32_t* t, const uint32_t* src) { mix(t, src, 25, 75); }); }
BENCHMARK(BM_mix);
static void BM_scroll(benchmark::State& s) { filter(s, [](uint32_t* t, const uint32_t*) { scroll(t, -32, 17); }); }
BENCHMARK(BM_scroll);
static void BM_twirl(benchmark::State& s) { filter(s, [](uint32_t* t, const uint32_t*) { twirl(t, 5); }); }
BENCHMARK(BM_twirl);
static void BM_pixelate(benchmark::State& s) { filter(s, [](uint32_t* t, const uint32_t*) { pixelate(t, 2, 2); }); }
BENCHMARK(BM_pixelate);
static void BM_combine(benchmark::State& s)
{
    filter(s, [&](uint32_t* t, const uint32_t* src) { combine(t, src, uint32_t(s.range(0))); });
}
// Runs the modes 0 to 4, one benchmark each; wallScript uses mode 1 and floorScript mode 4.
BENCHMARK(BM_combine)->DenseRange(0, 4);

// ---- a whole set of scripts ------------------------------------------------------

namespace {
// Writes records in the stored format.
struct ScriptWriter {
    // The two header bytes. The second is the record count, which starts at 0 and is raised by
    // record(); being one byte, it can count up to 255.
    std::vector<uint8_t> bytes = {0x81, 0x00};
    // Writes just the opcode and the target layer. The caller must append the operands straight
    // afterwards, in the order the format stores them, as nothing here checks them.
    void record(uint32_t opcode, uint32_t target)
    {
        bytes.push_back(uint8_t(opcode));
        bytes.push_back(uint8_t(target));
        ++bytes[1];
    }
    void ramp(uint32_t from, uint32_t to) { putRamp(bytes, from, to); }
    void byte(uint32_t v) { bytes.push_back(uint8_t(v)); }
    void word(uint32_t v) { put32(bytes, {v}); }
    // Stored as a length byte and the characters, without a terminator: "HANDLE" becomes 6 and six
    // letters, seven bytes in all. One length byte limits a line to 255 characters.
    void text(const char* line)
    {
        byte(uint32_t(std::strlen(line)));
        bytes.insert(bytes.end(), line, line + std::strlen(line));
    }
};

// Concrete with grain and a large-scale stain, embossed edges and a frame.
std::vector<uint8_t> wallScript()
{
    ScriptWriter w;
    // The comma operator runs its parts from left to right, so each source line writes one whole
    // record in stored order.
    w.record(OpFractalNoise, 0), w.ramp(0x202428, 0xA0A8B0), w.byte(5);
    w.record(OpWhiteNoise, 1), w.ramp(0, 0xFFFFFF), w.byte(128), w.byte(9);
    w.record(OpCombine, 0), w.byte(1), w.word(1);
    w.record(OpRectangle, 2), w.word(0xFFFFFF), w.word(0xF0F00808), w.byte(1);
    // The byte after the target names the source layer. The rectangle on layer 2 is embossed into
    // layer 3, blurred there, and then modulates the concrete on layer 0.
    w.record(OpEmboss, 3), w.byte(2), w.word(0);
    w.record(OpBlur, 3), w.word(4), w.word(4);
    w.record(OpModulate, 0), w.byte(3), w.byte(16);
    w.record(OpMix, 0), w.byte(1), w.word(10), w.word(90);
    return w.bytes;
}

// A floor of 100 cells, blurred and tinted.
std::vector<uint8_t> floorScript()
{
    ScriptWriter w;
    w.record(OpCells, 0), w.ramp(0x101010, 0xE0E0E0), w.word(100), w.byte(7);
    w.record(OpValueNoise, 1), w.ramp(0x404040, 0xFFFFFF), w.word(4), w.byte(3);
    w.record(OpModulate, 0), w.byte(1), w.byte(16);
    w.record(OpBlur, 0), w.word(35), w.word(5);
    // Words are raw 32 bits, so a float operand is given as its bit pattern: 0x3F800000 is 1.0f.
    w.record(OpColourise, 2), w.byte(0), w.word(0), w.word(0x6D7A96), w.word(0x3F800000), w.byte(0);
    w.record(OpTwirl, 2), w.word(5);
    w.record(OpWaveDistort, 3), w.byte(2), w.byte(0), w.word(2), w.word(1);
    w.record(OpCombine, 3), w.byte(0), w.word(4);
    return w.bytes;
}

// A credit plate: three text lines over noise, embossed and multiplied (22 records).
std::vector<uint8_t> creditScript()
{
    ScriptWriter w;
    w.record(OpValueNoise, 0), w.ramp(0x808080, 0xFFFFFF), w.word(1), w.byte(3);
    w.record(OpWhiteNoise, 1), w.ramp(0, 0xFFFFFF), w.byte(128), w.byte(3);
    w.record(OpWhiteNoise, 5), w.ramp(0, 0xFFFFFF), w.byte(128), w.byte(3);
    // The three lines share target layer 4, so they gather on one layer, while the noise goes to
    // layers 0, 1 and 5.
    w.record(OpText, 4), w.word(0xFFFFFF), w.word(0xB0F00030), w.text("HANDLE");
    w.record(OpText, 4), w.word(0xFFFFFF), w.word(0x30100024), w.text("MUSIC");
    w.record(OpText, 4), w.word(0xFFFFFF), w.word(0x28200020), w.text("AND SOUND");
    const uint8_t tail[] = {0x1E, 0x04, 0x05, 0x03, 0, 0, 0, 0x12, 0x05, 0x04, 0, 0, 0, 0, 0x15, 0x05, 4, 0, 0, 0, 4,
                            0, 0, 0, 0x13, 0x04, 0x05, 0x1E, 0x00, 0x01, 0x01, 0, 0, 0, 0x12, 0x00, 0x01, 0, 0, 0, 0,
                            0x15, 0x00, 35, 0, 0, 0, 5, 0, 0, 0, 0x08, 0x01, 0xFF, 0xFF, 0xFF, 0, 3, 3, 0xFA, 0xFA,
                            1, 0x16, 0x02, 0x01, 0x10, 5, 0, 0, 0, 7, 0, 0, 0, 0x12, 0x02, 0x01, 0, 0, 0, 0, 0x12,
                            0x03, 0x01, 1, 0, 0, 0, 0x10, 0x02, 0x03, 0x10, 0x15, 0x02, 4, 0, 0, 0, 4, 0, 0, 0, 0x10,
                            0x00, 0x02, 0x10, 0x10, 0x00, 0x04, 0x10, 0x10, 0x00, 0x00, 0x10};
    w.bytes.insert(w.bytes.end(), std::begin(tail), std::end(tail));
    // The tail is appended without record(), so its 16 records must be added to the header by
    // hand: 6 + 16 = 22. Change this number together with the tail, or the count no longer matches
    // the bytes.
    w.bytes[1] += 16;
    return w.bytes;
}

// A sky: one octave of soft noise under heavy blur; and a glow disc.
std::vector<uint8_t> skyScript()
{
    ScriptWriter w;
    w.record(OpFractalNoise, 0), w.ramp(0x102040, 0x80B0FF), w.byte(11);
    w.record(OpBlur, 0), w.word(100), w.word(100);
    w.record(OpSinePlasma, 1), w.ramp(0, 0x202020), w.word(2), w.word(1);
    w.record(OpCombine, 0), w.byte(1), w.word(1);
    w.record(OpPixelate, 0), w.word(0), w.word(0);
    return w.bytes;
}

// A single record, against 22 in a credit plate, so the scripts of a set differ widely in work.
std::vector<uint8_t> glowScript()
{
    ScriptWriter w;
    w.record(OpRadialGradient, 0), w.ramp(0, 0xFFE0A0), w.word(120);
    return w.bytes;
}

// Three levels, each pointing into the one before: blobs own the bytes, entries refer to the
// blobs' data, and pointers hold the addresses of the entries. Copying a set would leave the copy
// pointing into the original.
struct ScriptSet {
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<AssetEntry> entries;
    std::vector<const AssetEntry*> pointers;
};

// Twenty-five scripts shaped like the show's: walls, floors, four credit
// plates with text, skies, glows and cell plasmas.
const ScriptSet& scriptSet()
{
    // Built on the first call and kept until the program ends, so later benchmarks share it and
    // the building stays outside the timed loop.
    static ScriptSet set = [] {
        ScriptSet s;
        // 5 + 5 + 3 + 1 + 4 + 4 + 3 = 25 scripts.
        for (int i = 0; i < 5; ++i) s.blobs.push_back(wallScript());
        for (int i = 0; i < 5; ++i) s.blobs.push_back(floorScript());
        for (int i = 0; i < 3; ++i) s.blobs.push_back(creditScript());
        s.blobs.push_back(parkScript);
        for (int i = 0; i < 4; ++i) s.blobs.push_back(skyScript());
        for (int i = 0; i < 4; ++i) s.blobs.push_back(glowScript());
        for (int i = 0; i < 3; ++i) s.blobs.push_back(plasmaScript);
        for (const auto& blob : s.blobs) s.entries.push_back(AssetEntry{{}, blob.data(), uint32_t(blob.size())});
        // Starts after entries is complete: another push_back there could move the entries and
        // leave the addresses already taken dangling.
        for (const AssetEntry& e : s.entries) s.pointers.push_back(&e);
        return s;
    }();
    return set;
}
}

static void runSet(benchmark::State& state, const std::vector<const AssetEntry*>& scripts);
// A set of scripts on 1, 2, 4 and every core, timed by the wall clock.
static void overThreadCounts(benchmark::internal::Benchmark* b)
{
    b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(int(std::thread::hardware_concurrency()));
    // Wall time is needed because the CPU time measured by default is that of the benchmark's own
    // thread, which would leave out work done on others.
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}
static void BM_scriptSet(benchmark::State& state) { runSet(state, scriptSet().pointers); }
BENCHMARK(BM_scriptSet)->Apply(overThreadCounts);

static void runSet(benchmark::State& state, const std::vector<const AssetEntry*>& scripts)
{
    const int count = int(scripts.size());
    std::vector<uint32_t*> images(size_t(count), nullptr);
    for (auto _ : state) {
        // Leaves one new[] image for each script in images, in the order of the scripts, or null
        // for a script it refused. The caller owns the images.
        generateTextures(scripts.data(), count, int(state.range(0)), images.data());
        for (uint32_t*& image : images) {
            if (!image) state.SkipWithError("a script was refused");
            // Freed in each pass, inside the timed loop. Deleting null does nothing, so a refused
            // script does not stop the other images from being released.
            delete[] image;
            image = nullptr;
        }
    }
    state.counters["scripts"] = count;
}

// The show's own texture directory, every used row.
static void BM_showTextures(benchmark::State& state)
{
    std::vector<const AssetEntry*> rows;
    // Rows without a blob are unused and skipped. The pointers go straight into the global
    // directory, so nothing is copied.
    for (const AssetEntry& row : textureDirectory.rows)
        if (row.blob) rows.push_back(&row);
    runSet(state, rows);
}
BENCHMARK(BM_showTextures)->Apply(overThreadCounts);

// Reading and checking the show's 25 scripts, without running them: what
// start-up spends on the stored format itself.
static void BM_parseShowScripts(benchmark::State& state)
{
    int records = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reports the records of one pass over the directory,
        // not a sum that grows with the number of iterations.
        records = 0;
        for (const AssetEntry& row : textureDirectory.rows) {
            if (!row.blob) continue;
            // A fresh vector for each script, so the figure includes the memory its records need.
            std::vector<TextureOp> ops;
            if (!parseTextureScript(row.blob, row.size, &ops, nullptr)) state.SkipWithError("a script was refused");
            records += int(ops.size());
            benchmark::DoNotOptimize(ops.data());
        }
    }
    state.counters["records"] = records;
}
BENCHMARK(BM_parseShowScripts)->Unit(benchmark::kMicrosecond);
