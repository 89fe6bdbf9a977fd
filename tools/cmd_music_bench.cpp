// selvatrix-tool music-bench [--rounds N] [--dense | --file FILE.bin]
//
// The player rendering a whole song offline, side by side with libopenmpt
// (2-tap linear interpolation, no dither) and libxmp (linear) rendering the
// same song exported as XM, all at 44100 Hz 16-bit stereo into memory, the
// same number of frames each (one pass through the song in whole blocks).
// Only rendering is timed: loading and starting playback (our reset and
// buffers, libxmp's player start, libopenmpt's module creation) are not.
// The three take turns within every round, each round in a different order;
// the table gives each round and the medians as multiples of real time
// (audio seconds per second of this thread's CPU time). Run it on one core:
// taskset -c N selvatrix-tool music-bench.
#include "music/music.h"
#include "tools/tool.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sched.h>

namespace {

constexpr int Rate = 44100;

double cpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

volatile int sink;   // keeps the renders from being optimised away

double renderOurs(Song* song, long frames)
{
    if (!startOfflineRender(song, Rate)) return -1.0;
    SongBlock block{};
    const double start = cpuSeconds();
    int checksum = 0;
    for (long done = 0; done < frames; done += block.frames) {
        renderNextBlock(&block);
        checksum += block.pcm[0];
    }
    const double seconds = cpuSeconds() - start;
    sink = checksum;
    stopSong(song);
    return seconds;
}

double renderOpenmpt(const std::vector<uint8_t>& xm, long frames)
{
    openmpt_module* module =
        openmpt_module_create_from_memory2(xm.data(), xm.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module) return -1.0;
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2);
    openmpt_module_ctl_set_integer(module, "dither", 0);
    openmpt_module_set_repeat_count(module, -1);
    std::vector<int16_t> buffer(2 * 1024);
    const double start = cpuSeconds();
    int checksum = 0;
    for (long done = 0; done < frames;) {
        const size_t want = size_t(std::min(1024L, frames - done));
        const size_t got = openmpt_module_read_interleaved_stereo(module, Rate, want, buffer.data());
        if (got == 0) break;
        done += long(got);
        checksum += buffer[0];
    }
    const double seconds = cpuSeconds() - start;
    sink = checksum;
    openmpt_module_destroy(module);
    return seconds;
}

double renderXmp(const std::vector<uint8_t>& xm, long frames)
{
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, xm.data(), long(xm.size())) != 0) {
        xmp_free_context(context);
        return -1.0;
    }
    xmp_start_player(context, Rate, 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    std::vector<int16_t> buffer(2 * 1024);
    const double start = cpuSeconds();
    int checksum = 0;
    for (long done = 0; done < frames;) {
        const long want = std::min(1024L, frames - done);
        if (xmp_play_buffer(context, buffer.data(), int(want * 4), 0) != 0) break;
        done += want;
        checksum += buffer[0];
    }
    const double seconds = cpuSeconds() - start;
    sink = checksum;
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    return seconds;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int cmdMusicBench(int argc, char** argv)
{
    ToolArgs args = parseToolArgs(argc, argv, {"--rounds", "--file"}, {"--dense"});
    const long rounds = optionInteger(args, "--rounds", 7, 1, 1000);
    const std::string input = optionText(args, "--file");
    if (args.error.empty() && hasOption(args, "--dense") && !input.empty()) args.error = "--dense or --file, not both";
    if (args.error.empty() && !args.operands.empty()) args.error = "unexpected argument " + args.operands[0];
    if (!args.error.empty()) return badArguments("music-bench", args.error);

    std::vector<uint8_t> stream;
    const char* name = "embedded song";
    if (hasOption(args, "--dense")) {
        stream = denseSongStream();
        name = "dense 16-channel song";
    } else if (!input.empty()) {
        if (!readFileBytes(input, &stream)) {
            std::fprintf(stderr, "selvatrix-tool music-bench: cannot read %s\n", input.c_str());
            return 1;
        }
        name = input.c_str();
    }
    Song* song = stream.empty() ? loadEmbeddedSong() : loadSongStream(stream);
    if (!song) {
        std::fprintf(stderr, "selvatrix-tool music-bench: the song does not load\n");
        return 1;
    }
    std::vector<uint8_t> xm;
    exportXm(song, &xm);

    // One pass through the song, as the peers measure it, in whole blocks.
    double songSeconds = 0.0;
    if (openmpt_module* m = openmpt_module_create_from_memory2(xm.data(), xm.size(), nullptr, nullptr, nullptr, nullptr,
                                                               nullptr, nullptr, nullptr)) {
        songSeconds = openmpt_module_get_duration_seconds(m);
        openmpt_module_destroy(m);
    }
    if (!(songSeconds > 0.5)) songSeconds = 120.0;
    const long frames = long(songSeconds * Rate / 884.0 + 1.0) * 884;
    const double audioSeconds = double(frames) / Rate;

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
    std::printf("%s: %.1f s of audio at 44100 Hz, %ld rounds, %d core%s allowed%s\n", name, audioSeconds, rounds, cores,
                cores == 1 ? "" : "s", cores == 1 ? "" : " (use taskset -c N for one)");
    std::printf("%-8s %12s %12s %12s   (x real time)\n", "round", "ours", "libopenmpt", "libxmp");

    std::vector<double> ours, openmpt, xmp;
    for (long r = 0; r < rounds; ++r) {
        double t[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int which = int((k + r) % 3);   // a different order every round
            if (which == 0) t[0] = renderOurs(song, frames);
            if (which == 1) t[1] = renderOpenmpt(xm, frames);
            if (which == 2) t[2] = renderXmp(xm, frames);
        }
        ours.push_back(t[0] > 0 ? audioSeconds / t[0] : 0.0);
        openmpt.push_back(t[1] > 0 ? audioSeconds / t[1] : 0.0);
        xmp.push_back(t[2] > 0 ? audioSeconds / t[2] : 0.0);
        std::printf("%-8ld %11.0fx %11.0fx %11.0fx\n", r + 1, ours.back(), openmpt.back(), xmp.back());
    }
    const double o = median(ours), m = median(openmpt), x = median(xmp);
    std::printf("%-8s %11.0fx %11.0fx %11.0fx\n", "median", o, m, x);
    std::printf("ours / libopenmpt %.2f, ours / libxmp %.2f\n", m > 0 ? o / m : 0.0, x > 0 ? o / x : 0.0);
    freeSong(song);
    return 0;
}
