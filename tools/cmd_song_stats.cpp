// selvatrix-tool song-stats [--source FILE.txt] [--channels LIST] [--instruments LIST] [--orders]
//
// The embedded song (or a song source, compiled and loaded as the show
// loads its block) rendered offline to the end of the show and measured:
// RMS and peak per section (and per order entry with --orders), clipping,
// the quietest 50 ms window from the first scene to the final chord, the
// energy below 20 Hz against the whole, DC per 10 s, the level before and
// after each cut, and the left/right balance of the mix and of every
// instrument alone. --channels and --instruments measure one stem.
#include "music/music.h"
#include "tools/tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Renders the song into memory, prints the figures analyseSongPcm takes from it, then renders each
// sounding instrument alone to compare its left and right levels. Every render goes through
// renderStem, which loads its own song, reduces it to a stem and frees it, leaving only the PCM. A
// failed main render ends the command, while a failed instrument render just loses its row.
constexpr int EndMs = 112000;
// A limit by block count beside the one by clock: 6500 blocks of 884 frames at 44100 Hz are about
// 130 s of audio.
constexpr long MaxBlocks = 130L * 50;

// An empty source name selects the embedded song. The caller owns the result and must free it; on
// null, error holds the reason.
Song* loadForStats(const std::string& source, std::string* error)
{
    if (source.empty()) {
        Song* song = loadEmbeddedSong();
        if (!song) *error = "the embedded song does not load";
        return song;
    }
    return loadSongSource(source, error);
}

// Loads afresh on each call because keepSongStem works on the song itself, so one stem's cut must
// not carry over into the next. The PCM is read by callers after the song is gone.
bool renderStem(const std::string& source, const SongStem& stem, SongPcm* pcm, std::string* error)
{
    Song* song = loadForStats(source, error);
    if (!song) return false;
    keepSongStem(song, stem);
    const bool ok = renderSongPcm(song, EndMs, MaxBlocks, pcm);
    freeSong(song);
    if (!ok) *error = "the song cannot be played";
    return ok;
}

// Makes one row from each run of consecutive blocks with the same order, so an order played again
// later gets a second row. A block's time marks its end: a row therefore starts at the time of the
// block before it, or at 0 for the first.
void printOrders(const SongPcm& pcm)
{
    std::printf("\norder  clock              RMS dBFS  peak dBFS\n");
    size_t b = 0;
    while (b < pcm.blocks.size()) {
        const int order = pcm.blocks[b].order;
        const size_t first = b;
        while (b < pcm.blocks.size() && pcm.blocks[b].order == order) ++b;
        double sum = 0;
        int peak = 0;
        // Samples are interleaved left and right, hence the factor 2. With 884 frames a block,
        // blocks 2 and 3 cover samples 3536 to 7071, and both channels feed one RMS and one peak.
        for (size_t i = first * size_t(pcm.blockFrames) * 2; i < b * size_t(pcm.blockFrames) * 2; ++i) {
            sum += double(pcm.pcm[i]) * pcm.pcm[i];
            peak = std::max(peak, std::abs(int(pcm.pcm[i])));
        }
        const double rms = std::sqrt(sum / double((b - first) * size_t(pcm.blockFrames) * 2)) / 32768.0;
        // The floors keep log10 away from zero: a silent order prints -180.0 dBFS RMS and a peak
        // of -90.3, the level of a single step in 16 bits.
        std::printf("%5d  %6d..%-6d     %8.1f  %9.1f\n", order, first ? pcm.blocks[first - 1].timeMs : 0,
                    pcm.blocks[b - 1].timeMs, 20 * std::log10(std::max(rms, 1e-9)),
                    20 * std::log10(std::max(peak, 1) / 32768.0));
    }
}

}  // namespace

int cmdSongStats(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--source", "--channels", "--instruments"}, {"--orders"});
    SongStem stem;
    if (args.error.empty() && hasOption(args, "--channels") &&
        !parseIndexList(optionText(args, "--channels"), 32, &stem.channels))
        args.error = "--channels wants channel numbers 0..31 separated by commas";
    if (args.error.empty() && hasOption(args, "--instruments") &&
        !parseIndexList(optionText(args, "--instruments"), 64, &stem.instruments))
        args.error = "--instruments wants instrument numbers from 0 (as `sample N`) separated by commas";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("song-stats", args.error);
    const std::string source = optionText(args, "--source");

    SongPcm pcm;
    std::string error;
    if (!renderStem(source, stem, &pcm, &error)) {
        std::fprintf(stderr, "selvatrix-tool song-stats: %s\n", error.c_str());
        return 1;
    }
    const SongStats stats = analyseSongPcm(pcm);
    std::printf("%.2f s of audio, clock %d ms at the end; the final chord from clock %d\n\n",
                double(pcm.frames()) / SongPcm::Rate, pcm.blocks.back().timeMs, stats.finalChordMs);
    std::printf("section        clock           RMS dBFS  peak dBFS\n");
    // A negative end marks a section that runs to the end of the audio, shown as "end".
    for (const SongStats::Section& s : stats.sections)
        std::printf("%-13s  %6d..%-6s  %8.1f  %9.1f\n", s.name, s.fromMs,
                    s.toMs < 0 ? "end" : std::to_string(s.toMs).c_str(), s.rmsDb, s.peakDb);
    std::printf("%-13s  %14s  %8.1f  %9.1f   clipped samples: %ld\n", "whole", "", stats.rmsDb, stats.peakDb,
                stats.clippedSamples);
    if (hasOption(args, "--orders")) printOrders(pcm);

    std::printf("\nquietest 50 ms, clock 7000 to the final chord: %.1f dBFS at audio %.2f s (clock %d)\n",
                stats.quietest.db, stats.quietest.audioSeconds, stats.quietest.clockMs);
    std::printf("quietest 50 ms, clock 7000 to %d:              %.1f dBFS at audio %.2f s (clock %d)\n",
                SongStats::RingOutMs, stats.quietestWithChord.db, stats.quietestWithChord.audioSeconds,
                stats.quietestWithChord.clockMs);
    std::printf("energy below 20 Hz: %.1f dB of the whole\n", stats.below20HzDb);
    std::printf("DC per 10 s (left/right, %% of full scale), worst %.2f %%:\n", stats.worstDcPercent);
    for (const SongStats::Dc& d : stats.dc)
        std::printf("  %5.0f s  %+6.2f %+6.2f\n", d.fromSeconds, d.leftPercent, d.rightPercent);
    std::printf("cuts (RMS over 2 s before and after):\n");
    for (const SongStats::Cut& c : stats.cuts)
        std::printf("  %-13s %6d  %6.1f -> %6.1f dBFS  %+5.1f dB\n", c.name, c.ms, c.beforeDb, c.afterDb,
                    c.afterDb - c.beforeDb);

    std::printf("balance (left against right RMS): mix %+.1f dB\n", stats.balanceDb);
    // renderStem has already freed its song, so it is loaded once more just to see which
    // instruments have sample data. If that load fails, the count is 0 and no instrument rows
    // follow.
    Song* song = loadForStats(source, &error);
    const int instruments = song ? song->instrumentCount : 0;
    std::vector<bool> sounding(size_t(instruments), false);
    for (int i = 0; i < instruments; ++i)
        sounding[size_t(i)] = song->instruments[i].sampleCount > 0 && song->instruments[i].samples[0]->length > 0;
    freeSong(song);
    // Stops at 64 because the instrument choice is a 64-bit mask, and a shift by 64 or more is
    // undefined.
    for (int i = 0; i < instruments && i < 64; ++i) {
        // Leaves out instruments without sample data and those the user did not select. The shift
        // binds before the &, so a mask of 5 lets through instruments 0 and 2.
        if (!sounding[size_t(i)] || !(stem.instruments >> i & 1)) continue;
        // Copying the stem keeps any --channels choice in force while the mask narrows to one
        // instrument.
        SongStem alone = stem;
        alone.instruments = uint64_t(1) << i;
        SongPcm part;
        if (!renderStem(source, alone, &part, &error)) continue;
        const SongStats s = analyseSongPcm(part);
        std::printf("  instrument %d  %+5.1f dB  (RMS %6.1f dBFS, peak %6.1f)\n", i, s.balanceDb, s.rmsDb, s.peakDb);
    }
    return 0;
}
