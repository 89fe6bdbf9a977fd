// The mix measured as a listener's meters would: a whole offline render
// through the player's own block path (optionally one stem of it), then
// levels per section, the quietest short window, the subsonic share, DC per
// 10 s, the contrast at the drops and the left/right balance.
#include "music/music.h"
#include "synth/synth.h"
#include "tools/contentc/contentc.h"
#include "tools/tool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Compiles the source text into a song block in memory, then has the player load that block as if
// it were a file. Returns null with `error` set when reading, compiling or loading fails; of
// several compiler messages only the first is passed on.
Song* loadSongSource(const std::string& path, std::string* error)
{
    std::string text;
    if (!readWholeFile(path, &text)) {
        *error = "cannot read " + path;
        return nullptr;
    }
    std::vector<uint8_t> block;
    Diagnostics diag;
    if (!compileSongSources({{path, text}}, &block, diag)) {
        *error = diag.messages.empty() ? path + " does not compile" : diag.messages[0];
        return nullptr;
    }
    // Loaded as the show loads its own block: samples from the synthesizer.
    resetSegmentCursor();
    setFileCallbacks(memoryFileOpen, memoryFileClose, memoryFileRead, memoryFileSeek);
    // Set for this one load and cleared before the result is looked at, so success and failure
    // alike leave later loads with the embedded song.
    setMemoryFileSource(block.data(), int(block.size()));
    Song* song = loadSong(synthSampleCallback);
    setMemoryFileSource(nullptr, 0);
    if (!song) *error = path + " compiles but does not load";
    return song;
}

// Turns a list of zero-based indices into a bit mask: "0,2,5" gives 1 + 4 + 32 = 37. Duplicates do
// no harm. `limit` must not exceed 64, the width of the mask. On false the mask may already hold
// the items before the bad one.
bool parseIndexList(const std::string& text, int limit, uint64_t* mask)
{
    *mask = 0;
    size_t at = 0;
    while (at <= text.size()) {
        // With no comma left the item runs to the end of the text, and `at` then passes the size
        // and ends the loop. After a trailing comma `at` equals the size, so one more, empty item
        // is read and refused.
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        // The empty test is needed because strtol reads an empty item as 0 with nothing left over.
        if (item.empty() || *end != '\0' || value < 0 || value >= limit) return false;
        *mask |= uint64_t(1) << value;
        at = comma + 1;
    }
    return *mask != 0;
}

// Changes the song in place, so the full mix needs a fresh load. Bit n of each mask keeps channel
// or instrument n: other channels lose their cells, other instruments have their sample data
// zeroed.
void keepSongStem(Song* song, const SongStem& stem)
{
    for (int p = 0; p < song->patternSlots; ++p) {
        Pattern& pattern = song->patterns[p];
        if (!pattern.cells) continue;
        for (int r = 0; r < pattern.rows; ++r) {
            for (int c = 0; c < song->channelCount; ++c) {
                if (stem.channels >> c & 1) continue;
                PatternCell& cell = pattern.cells[r * song->channelCount + c];
                // Speed and tempo stay, so the stem keeps the song's timing.
                const bool timing = cell.effect == 0x0F;
                cell = timing ? PatternCell{0, 0, 0, cell.effect, cell.parameter} : PatternCell{};
            }
        }
    }
    // A silenced sample leaves every voice playing as before, unheard.
    for (int i = 0; i < song->instrumentCount && i < 64; ++i) {
        // The mask has 64 bits, hence the bound in the loop.
        if (stem.instruments >> i & 1) continue;
        const Instrument& instrument = song->instruments[i];
        for (int s = 0; s < instrument.sampleCount; ++s)
            if (instrument.samples[s]->data) std::memset(instrument.samples[s]->data, 0, instrument.samples[s]->length * 2);
    }
}

// Replaces what `out` held with interleaved stereo and one clock entry per block. A block that
// fails ends the recording but keeps what came before; false means that not one block was
// rendered.
bool renderSongPcm(Song* song, int endMs, long maxBlocks, SongPcm* out)
{
    out->pcm.clear();
    out->blocks.clear();
    if (!startOfflineRender(song, SongPcm::Rate)) return false;
    SongBlock block{};
    for (long b = 0; b < maxBlocks; ++b) {
        if (!renderNextBlock(&block)) break;
        // frameAtClock multiplies block numbers by this one value, so it counts on blocks of equal
        // length.
        out->blockFrames = block.frames;
        out->pcm.insert(out->pcm.end(), block.pcm, block.pcm + 2 * block.frames);
        out->blocks.push_back({block.timeMs, block.order, block.row});
        // Tested after storing, so the first block past endMs is kept and frameAtClock(endMs) has
        // a block to find.
        if (block.timeMs > endMs) break;
    }
    stopSong(song);
    return !out->blocks.empty();
}

// Goes to the start of the first block whose clock has reached `ms`, so it is exact only to a
// block: with 884 frames each, block 3 gives 2652. A clock never reached gives the end, which
// makes a range starting there empty.
long SongPcm::frameAtClock(int ms) const
{
    for (size_t b = 0; b < blocks.size(); ++b)
        if (blocks[b].timeMs >= ms) return long(b) * blockFrames;
    return frames();
}

namespace {

// 0 dB is an rms of 32768, and a tenth of that is -20 dB. The floor makes silence -180 dB instead
// of minus infinity.
double toDb(double meanSquare)
{
    const double rms = std::sqrt(meanSquare) / 32768.0;
    return 20.0 * std::log10(std::max(rms, 1e-9));
}

// Mean square over both sides of the frames [from, to).
double meanSquare(const SongPcm& pcm, long from, long to)
{
    double sum = 0.0;
    for (long f = from; f < to; ++f) {
        const double l = pcm.pcm[2 * size_t(f)], r = pcm.pcm[2 * size_t(f) + 1];
        sum += l * l + r * r;
    }
    return to > from ? sum / (2.0 * double(to - from)) : 0.0;
}

// Widened to int before abs, so that -32768 gives 32768.
int peakOf(const SongPcm& pcm, long from, long to)
{
    int peak = 0;
    for (size_t i = 2 * size_t(from); i < 2 * size_t(to); ++i) peak = std::max(peak, std::abs(int(pcm.pcm[i])));
    return peak;
}

// A peak of 0 counts as 1, about -90.3 dB, to keep the logarithm finite.
double peakDb(int peak) { return 20.0 * std::log10(std::max(peak, 1) / 32768.0); }

// Energy of one side through an 8th-order Butterworth low-pass (four
// biquads, bilinear transform), and the side's whole energy.
void lowBandEnergy(const SongPcm& pcm, int side, double cutoffHz, double* low, double* total)
{
    // The Q of each second-order section, 1 / (2 cos(n * pi / 16)) for n = 1, 3, 5, 7; together
    // they make the flat Butterworth response.
    const double qs[4] = {0.50979558, 0.60134489, 0.89997622, 2.56291545};
    struct Biquad {
        double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    } stages[4];
    // The tangent makes up for the bilinear transform's bending of frequencies, so the cutoff
    // falls at cutoffHz itself.
    const double k = std::tan(3.14159265358979323846 * cutoffHz / SongPcm::Rate);
    for (int s = 0; s < 4; ++s) {
        const double norm = 1.0 / (1.0 + k / qs[s] + k * k);
        stages[s] = {k * k * norm, 2.0 * k * k * norm, k * k * norm, 2.0 * (k * k - 1.0) * norm,
                     (1.0 - k / qs[s] + k * k) * norm};
    }
    *low = *total = 0.0;
    for (long f = 0; f < pcm.frames(); ++f) {
        double x = pcm.pcm[2 * size_t(f) + side];
        *total += x * x;
        // Each stage filters the output of the one before. z1 has to be updated before z2, since
        // it needs z2 from the previous frame.
        for (Biquad& q : stages) {
            const double y = q.b0 * x + q.z1;
            q.z1 = q.b1 * x - q.a1 * y + q.z2;
            q.z2 = q.b2 * x - q.a2 * y;
            x = y;
        }
        *low += x * x;
    }
}

}  // namespace

// The same clocks bound the sections in analyseSongPcm; move them together.
const SongCut songCuts[] = {
    {"scene 0", 7000}, {"scene 1 drop", 24000}, {"scene 2", 43000}, {"scene 3", 58000}, {"credits drop", 74000},
};
const int songCutCount = int(sizeof songCuts / sizeof songCuts[0]);

// Ranges are given in song clock and turned into frames by frameAtClock, so they follow the music
// even if its clock and the audio time differ. An empty recording returns the stats as
// constructed.
SongStats analyseSongPcm(const SongPcm& pcm, int quietFromMs)
{
    SongStats stats;
    const long frames = pcm.frames();
    const double rate = SongPcm::Rate;
    if (frames == 0) return stats;

    // The final chord: the first block of the last order entry's rows at the closing tempo.
    long chordFrame = frames;
    int lastOrder = 0;
    // The highest entry seen, not that of the last block, since a recording that runs on may have
    // gone back to an earlier entry.
    for (const SongPcm::Block& b : pcm.blocks) lastOrder = std::max(lastOrder, b.order);
    for (size_t b = 0; b < pcm.blocks.size(); ++b) {
        if (pcm.blocks[b].order == lastOrder && pcm.blocks[b].row >= SongStats::FinalChordRow) {
            chordFrame = long(b) * pcm.blockFrames;
            stats.finalChordMs = pcm.blocks[b].timeMs;
            break;
        }
    }

    // A toMs of -1 stands for the end of the audio. The credits end where the chord found above
    // begins.
    const struct {
        const char* name;
        int fromMs, toMs;
    } sections[] = {
        {"title", 0, 7000},          {"scene 0", 7000, 24000},    {"scene 1", 24000, 43000},
        {"scene 2", 43000, 58000},   {"scene 3", 58000, 74000},   {"credits", 74000, stats.finalChordMs},
        {"final chord", stats.finalChordMs, -1},
    };
    for (const auto& s : sections) {
        const long from = pcm.frameAtClock(s.fromMs);
        const long to = s.toMs < 0 ? frames : pcm.frameAtClock(s.toMs);
        stats.sections.push_back({s.name, s.fromMs, s.toMs, toDb(meanSquare(pcm, from, to)), peakDb(peakOf(pcm, from, to))});
    }

    int peak = 0;
    for (int16_t v : pcm.pcm) {
        peak = std::max(peak, std::abs(int(v)));
        // Counts single values, so a frame at the limit on both sides adds two.
        if (v == 32767 || v == -32768) ++stats.clippedSamples;
    }
    stats.peakDb = peakDb(peak);
    stats.rmsDb = toDb(meanSquare(pcm, 0, frames));

    // Sliding 50 ms windows, 5 ms apart, over a running sum of squares.
    {
        const long window = long(rate * 0.050), hop = long(rate * 0.005);
        // running[f] is the energy of all frames before f, hence the extra element. Any window
        // then costs one subtraction instead of a sum over its frames.
        std::vector<double> running(size_t(frames) + 1, 0.0);
        for (long f = 0; f < frames; ++f) {
            const double l = pcm.pcm[2 * size_t(f)], r = pcm.pcm[2 * size_t(f) + 1];
            running[size_t(f) + 1] = running[size_t(f)] + l * l + r * r;
        }
        const long start = pcm.frameAtClock(quietFromMs);
        // Looks only at windows that lie wholly between `start` and `end`. When none fits, the
        // level stays at 0 dB.
        auto quietest = [&](long end, SongStats::Window* w) {
            w->db = 0.0;
            for (long f = start; f + window <= end; f += hop) {
                const double db = toDb((running[size_t(f + window)] - running[size_t(f)]) / (2.0 * double(window)));
                // The first window is taken whatever its level, so time and clock are filled in as
                // soon as one window fits.
                if (db < w->db || f == start) {
                    w->db = db;
                    w->audioSeconds = double(f) / rate;
                    w->clockMs = pcm.blocks[std::min(size_t(f / pcm.blockFrames), pcm.blocks.size() - 1)].timeMs;
                }
            }
        };
        // Once up to the chord and once on to RingOutMs, so that the chord's decay does not hide
        // the quietest place before it.
        quietest(chordFrame, &stats.quietest);
        quietest(pcm.frameAtClock(SongStats::RingOutMs), &stats.quietestWithChord);
    }

    // Subsonic share, both sides together.
    {
        double lowL, totalL, lowR, totalR;
        lowBandEnergy(pcm, 0, 20.0, &lowL, &totalL);
        lowBandEnergy(pcm, 1, 20.0, &lowR, &totalR);
        // These are energies, so the factor is 10: a thousandth of the total is -30 dB. The floors
        // keep silence from dividing by zero.
        stats.below20HzDb = 10.0 * std::log10(std::max(lowL + lowR, 1e-30) / std::max(totalL + totalR, 1e-30));
    }

    // DC of each side per 10 s of audio, in per cent of full scale.
    const long tenSeconds = long(rate * 10);
    for (long from = 0; from < frames; from += tenSeconds) {
        const long to = std::min(frames, from + tenSeconds);
        double sums[2] = {0, 0};
        for (long f = from; f < to; ++f) {
            sums[0] += pcm.pcm[2 * size_t(f)];
            sums[1] += pcm.pcm[2 * size_t(f) + 1];
        }
        // Makes the sums per cent of full scale: a mean of 327.68 gives 1. The last slice may be
        // shorter and is divided by its own length.
        const double n = double(to - from) * 32768.0 / 100.0;
        stats.dc.push_back({double(from) / rate, sums[0] / n, sums[1] / n});
        stats.worstDcPercent = std::max({stats.worstDcPercent, std::fabs(sums[0] / n), std::fabs(sums[1] / n)});
    }

    const long twoSeconds = long(rate * 2);
    for (int i = 0; i < songCutCount; ++i) {
        const long at = pcm.frameAtClock(songCuts[i].ms);
        // Up to two seconds on each side of the cut, clamped to the recording. A cut the recording
        // never reaches has nothing after it and reads -180 dB there.
        const double before = toDb(meanSquare(pcm, std::max(0L, at - twoSeconds), at));
        const double after = toDb(meanSquare(pcm, at, std::min(frames, at + twoSeconds)));
        stats.cuts.push_back({songCuts[i].name, songCuts[i].ms, before, after});
    }

    double left = 0, right = 0;
    for (long f = 0; f < frames; ++f) {
        left += double(pcm.pcm[2 * size_t(f)]) * pcm.pcm[2 * size_t(f)];
        right += double(pcm.pcm[2 * size_t(f) + 1]) * pcm.pcm[2 * size_t(f) + 1];
    }
    // Positive when the left is louder; twice the energy of the right is about +3 dB.
    stats.balanceDb = 10.0 * std::log10(std::max(left, 1e-30) / std::max(right, 1e-30));
    return stats;
}
